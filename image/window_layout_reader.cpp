#include "window_layout_reader.h"

#include <optional>

#include "layout_bytes.h"

namespace image {
namespace {

using layoutBytes::Cursor;
using layoutBytes::hex;

// Whether a block has the shape its decoder knows; anything else is carried over raw.
enum class Shape { known, other };

Shape readFont(Cursor& c, std::optional<FontBlock>& font) {
    const std::size_t at = c.offset();
    const std::uint32_t length = c.u32("font block length");
    if (!c.lengthFits(length, at, "font block length")) return Shape::known;
    if (length == 0) {
        font.reset();
        return Shape::known;
    }
    if (length != layoutBytes::fontBlockLength) return Shape::other;
    FontBlock f;
    f.height = c.i32("font height");
    f.width = c.i32("font width");
    f.escapement = c.i32("font escapement");
    f.orientation = c.i32("font orientation");
    f.weight = c.i32("font weight");
    f.italic = c.u8("font italic");
    f.underline = c.u8("font underline");
    f.strikeOut = c.u8("font strike-out");
    f.charSet = c.u8("font character set");
    f.outPrecision = c.u8("font output precision");
    f.clipPrecision = c.u8("font clip precision");
    f.quality = c.u8("font quality");
    f.pitchAndFamily = c.u8("font pitch and family");
    f.faceName = c.bytes<32>("font face name");
    font = f;
    return Shape::known;
}

Shape readWindow(Cursor& c, WindowProperties& p) {
    p.styleCode1 = c.u32("style code 1");
    p.styleCode2 = c.u32("style code 2");
    p.background = c.u32("background colour");
    p.styleCodes3to21 = c.u32s<19>("style code");
    p.caption = c.text("caption");
    p.trailer = c.u32("trailer");
    return Shape::known;
}

Shape readLabel(Cursor& c, LabelProperties& p) {
    p.codes1 = c.u32s<3>("code");
    p.colours1 = c.u32s<3>("colour");
    p.code2 = c.u32("code");
    p.background = c.u32("background colour");
    p.codes3 = c.u32s<2>("code");
    p.colours2 = c.u32s<3>("colour");
    p.codes4 = c.u32s<3>("code");
    if (readFont(c, p.font) == Shape::other) return Shape::other;
    p.textColour = c.u32("text colour");
    p.text = c.text("text");
    p.trailer = c.u32s<2>("trailer");
    return Shape::known;
}

Shape readEditBox(Cursor& c, EditBoxProperties& p) {
    p.code1 = c.u32("code");
    p.textColour = c.u32("text colour");
    p.background = c.u32("background colour");
    p.codes2 = c.u32s<6>("code");
    p.passwordChar = c.u16("password character");
    p.codes3 = c.u32s<6>("code");
    if (readFont(c, p.font) == Shape::other) return Shape::other;
    p.text = c.text("text");
    p.trailer = c.u32s<2>("trailer");
    return Shape::known;
}

Shape readButton(Cursor& c, ButtonProperties& p) {
    p.codes = c.u32s<4>("code");
    if (readFont(c, p.font) == Shape::other) return Shape::other;
    p.caption = c.text("caption");
    return Shape::known;
}

Shape readTransparentLabel(Cursor& c, TransparentLabelProperties& p) {
    p.codes = c.u32s<6>("code");
    p.caption = c.text("caption");
    return Shape::known;
}

Shape readTimer(Cursor& c, TimerProperties& p) {
    p.interval = c.u32("interval");
    return Shape::known;
}

template <typename P> PropertyBlock decodeWith(Cursor& c, Cursor whole, Shape (*read)(Cursor&, P&)) {
    P p;
    const Shape shape = read(c, p);
    if (!c.ok()) return {};
    // Bytes past the last known field may belong to a revision of the kind this program does not
    // know; keeping the block whole keeps them.
    if (shape == Shape::known && c.atEnd()) return p;
    return RawProperties{whole.rest()};
}

// Everything from the cursor to the record's end.
PropertyBlock readProperties(Cursor& c, std::uint32_t kind) {
    if (c.atEnd()) return std::monostate{};
    const Cursor whole = c;
    const std::uint32_t version = c.u32("property block version");
    if (!c.ok()) return {};
    namespace v = layoutBytes;
    if (kind == typeId::window && version == v::windowVersion) return decodeWith(c, whole, readWindow);
    if (kind == typeId::label && version == v::labelVersion) return decodeWith(c, whole, readLabel);
    if (kind == typeId::editBox && version == v::editBoxVersion) return decodeWith(c, whole, readEditBox);
    if (kind == typeId::button && version == v::buttonVersion) return decodeWith(c, whole, readButton);
    if (kind == typeId::transparentLabel && version == v::transparentLabelVersion)
        return decodeWith(c, whole, readTransparentLabel);
    if (kind == typeId::timer && version == v::timerVersion) return decodeWith(c, whole, readTimer);
    Cursor rest = whole;
    return RawProperties{rest.rest()};
}

// The record at the start of span; outerScope names what span ends with, for messages.
// recordBytes receives the record's length including its size word.
std::expected<UnitRecord, std::string> readRecordAt(std::span<const std::uint8_t> span, std::size_t base,
                                                    std::uint32_t unitId, const std::string& prefix,
                                                    const std::string& outerScope, std::size_t& recordBytes,
                                                    std::size_t* geometryAt = nullptr) {
    Cursor head(span, 0, span.size(), base, outerScope, prefix);
    const std::uint32_t size = head.u32("record size");
    if (!head.lengthFits(size, base, "record size")) return std::unexpected(head.error());
    recordBytes = 4 + std::size_t{size};

    Cursor c(span, 4, recordBytes, base, "record", prefix);
    UnitRecord u;
    u.unitId = unitId;
    u.typeId = c.u32("type id");
    u.reserved.afterTypeId = c.bytes<20>("reserved run after the type id");
    u.name = c.cString("name");
    u.remark = c.cString("remark");
    u.reserved.afterRemark = c.u32("reserved word after the remark");
    if (geometryAt) *geometryAt = c.offset();
    u.left = c.i32("left");
    u.top = c.i32("top");
    u.width = c.i32("width");
    u.height = c.i32("height");
    u.reserved.afterGeometry = c.u32s<2>("reserved word after the geometry");
    u.list = c.lengthAndBytes("list");
    u.block = c.lengthAndBytes("block");
    u.tag = c.cString("tag");
    u.reserved.afterTag = c.u32("reserved word after the tag");
    u.flags = c.u32("flags");
    u.tabIndex = c.u32("tab index");

    const std::size_t countAt = c.offset();
    const std::uint32_t bindings = c.u32("binding count");
    if (c.ok() && bindings > c.remaining() / 8)
        c.fail("binding count " + std::to_string(bindings) + " at " + hex(countAt) + ": that many 8-byte bindings" +
               " run past the record ending at " + hex(c.endOffset()));
    if (!c.ok()) return std::unexpected(c.error());
    u.bindings.reserve(bindings);
    for (std::uint32_t i = 0; i < bindings; ++i) {
        Binding b;
        b.event = c.u32("binding event");
        b.handler = c.u32("binding handler offset");
        u.bindings.push_back(b);
    }
    u.reserved.afterBindings = c.bytes<20>("reserved run after the bindings");
    if (!c.ok()) return std::unexpected(c.error());

    Cursor block(span, c.position(), recordBytes, base, "property block", prefix);
    u.properties = readProperties(block, u.typeId);
    if (!block.ok()) return std::unexpected(block.error());
    return u;
}

// The block of window index at pos; returns where the next block starts.
std::expected<std::size_t, std::string> readBlock(std::span<const std::uint8_t> data, std::size_t pos,
                                                  std::size_t index, Window& w, std::vector<std::size_t>* geometryAt) {
    const std::string window = "window " + std::to_string(index) + " (id " + hex(w.windowId) + ")";
    const std::string prefix = window + " block at " + hex(pos) + ": ";
    Cursor head(data, pos, data.size(), 0, "data", prefix);
    w.headerWords = head.u32s<4>("header word");
    const std::size_t countAt = head.offset();
    const std::uint32_t count = head.u32("record count");
    const std::size_t bodyAt = head.offset();
    const std::uint32_t body = head.u32("body size");
    if (!head.lengthFits(body, bodyAt, "body size")) return std::unexpected(head.error());
    const std::size_t blockEnd = head.position() + body;

    Cursor c(data, head.position(), blockEnd, 0, "window block", prefix);
    if (count == 0) return std::unexpected(prefix + "record count 0 at " + hex(countAt) + ": the window's own record is missing");
    if (std::uint64_t{count} * 8 > body)
        return std::unexpected(prefix + "record count " + std::to_string(count) + " at " + hex(countAt) +
                               ": its unit ids and record offsets run past the window block ending at " + hex(blockEnd));
    std::vector<std::uint32_t> unitIds(count), offsets(count);
    for (auto& id : unitIds) id = c.u32("unit id");
    for (auto& o : offsets) o = c.u32("record offset");
    if (!c.ok()) return std::unexpected(c.error());

    const std::size_t areaStart = c.position();
    const std::size_t areaSize = blockEnd - areaStart;
    const std::size_t offsetsAt = areaStart - 4 * std::size_t{count};
    std::size_t next = 0; // where the next record must start: the writer lays them back to back
    w.units.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string offsetField =
            prefix + "record offset " + hex(offsets[k]) + " of record " + std::to_string(k) + " at " + hex(offsetsAt + 4 * k);
        if (offsets[k] > areaSize)
            return std::unexpected(offsetField + " runs past the window block ending at " + hex(blockEnd));
        if (offsets[k] != next)
            return std::unexpected(offsetField + " is not where the previous record ends (" + hex(next) +
                                   "): records lie back to back");
        const std::size_t recordStart = areaStart + offsets[k];
        const std::string recordPrefix = window + ": unit record " + std::to_string(k) + " (unit " + hex(unitIds[k]) +
                                         ") at " + hex(recordStart) + ": ";
        std::size_t recordBytes = 0;
        std::size_t geometry = 0;
        auto unit = readRecordAt(data.subspan(recordStart, blockEnd - recordStart), recordStart, unitIds[k],
                                 recordPrefix, "window block", recordBytes, &geometry);
        if (!unit) return std::unexpected(unit.error());
        if (geometryAt) geometryAt->push_back(geometry);
        w.units.push_back(std::move(*unit));
        next += recordBytes;
    }
    if (next != areaSize)
        return std::unexpected(prefix + std::to_string(areaSize - next) + " bytes after the last record, from " +
                               hex(areaStart + next) + " to the block's end at " + hex(blockEnd));
    if (w.units.front().typeId != typeId::window)
        return std::unexpected(window + ": unit record 0 (unit " + hex(unitIds[0]) + ") at " + hex(areaStart) +
                               ": type id " + hex(w.units.front().typeId) + " where the window's own record (" +
                               hex(typeId::window) + ") belongs");
    return blockEnd;
}

} // namespace

std::expected<std::vector<Window>, std::string> readWindowLayouts(std::span<const std::uint8_t> data,
                                                                  GeometryOffsets* geometryAt) {
    Cursor table(data, 0, data.size(), 0, "data", "window table: ");
    const std::uint32_t size = table.u32("table size");
    if (!table.ok()) return std::unexpected(table.error());
    if (size % 8 != 0)
        return std::unexpected("window table: table size " + std::to_string(size) + " at 0x0 is not a multiple of 8");
    if (!table.lengthFits(size, 0, "table size")) return std::unexpected(table.error());

    const std::size_t count = size / 8;
    std::vector<Window> windows(count);
    for (auto& w : windows) w.windowId = table.u32("window id");
    for (auto& w : windows) w.secondValue = table.u32("second value");

    std::size_t pos = table.position();
    if (geometryAt) geometryAt->assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        auto next = readBlock(data, pos, i, windows[i], geometryAt ? &(*geometryAt)[i] : nullptr);
        if (!next) return std::unexpected(next.error());
        pos = *next;
    }
    if (pos != data.size())
        return std::unexpected(std::to_string(data.size() - pos) + " bytes after the last window block, from " + hex(pos) +
                               " to the data's end at " + hex(data.size()));
    return windows;
}

std::expected<UnitRecord, std::string> readUnitRecord(std::span<const std::uint8_t> record, std::uint32_t unitId,
                                                      std::size_t baseOffset) {
    std::size_t recordBytes = 0;
    return readRecordAt(record, baseOffset, unitId, "unit record (unit " + hex(unitId) + ") at " + hex(baseOffset) + ": ",
                        "data", recordBytes);
}

} // namespace image
