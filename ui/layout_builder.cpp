/*
 * Builds image records for window layouts. gbk converts declared UTF-8 text or aborts. unit fills
 * a UnitRecord's fields, and bound appends an event binding to it. digitFont builds the font block
 * for the digit displays.
 */
#include "layout_builder.h"

#include <cstdio>
#include <cstdlib>

#include "image/gbk_text.h"

namespace ui {

std::string gbk(std::string_view utf8) {
    auto converted = image::utf8ToGbk(utf8);
    if (!converted) {
        std::fprintf(stderr, "layout text \"%.*s\": %s\n", static_cast<int>(utf8.size()), utf8.data(),
                     converted.error().c_str());
        // The message on stderr names the text that has no GBK form before the process stops.
        std::abort();
    }
    return *converted;
}

image::UnitRecord unit(std::uint32_t unitId, std::uint32_t typeId, std::string_view name, Geometry g,
                       std::uint32_t flags, image::PropertyBlock properties) {
    image::UnitRecord r;
    r.unitId = unitId;
    r.typeId = typeId;
    r.name = gbk(name);
    r.left = g.left;
    r.top = g.top;
    r.width = g.width;
    r.height = g.height;
    r.flags = flags;
    r.properties = std::move(properties);
    return r;
}

image::UnitRecord bound(image::UnitRecord record, std::uint32_t handler) {
    // Each call appends, so binding a record twice leaves two bindings for event 0.
    record.bindings.push_back(image::Binding{0, handler});
    return record;
}

image::FontBlock digitFont(std::int32_t height) {
    image::FontBlock f;
    f.height = height;
    f.faceName = image::FontBlock::faceFrom("DigifaceWide");
    // Leftovers the stored layout carries after the face name's NUL.
    static constexpr std::uint8_t leftovers[] = {0x08, 0x19, 0x00, 0x20, 0x00, 0x00, 0x00, 0xFA, 0x0A, 0x11,
                                                 0x00, 0x01, 0x00, 0x01, 0x02, 0x20, 0x00, 0x00, 0x00};
    // "DigifaceWide" is 12 characters plus its NUL, 13 bytes, so the 19 leftover bytes go in at
    // indices 13 to 31; faceName must hold at least 32 bytes.
    for (std::size_t i = 0; i < sizeof leftovers; ++i) f.faceName[13 + i] = leftovers[i];
    return f;
}

} // namespace ui
