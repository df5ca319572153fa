#include "window_layout_writer.h"

#include <optional>
#include <stdexcept>
#include <variant>

#include "byte_cursor.h"
#include "window_layout_fields.h"

namespace image {
namespace {

using Sink = ByteSink;

void writeFont(Sink& out, const std::optional<FontBlock>& font) {
    if (!font) {
        out.u32(0);
        return;
    }
    const FontBlock& f = *font;
    out.u32(layoutFields::fontBlockLength);
    out.i32(f.height);
    out.i32(f.width);
    out.i32(f.escapement);
    out.i32(f.orientation);
    out.i32(f.weight);
    out.u8(f.italic);
    out.u8(f.underline);
    out.u8(f.strikeOut);
    out.u8(f.charSet);
    out.u8(f.outPrecision);
    out.u8(f.clipPrecision);
    out.u8(f.quality);
    out.u8(f.pitchAndFamily);
    out.bytes(f.faceName);
}

struct PropertyWriter {
    Sink& out;

    void operator()(const std::monostate&) const {}
    void operator()(const WindowProperties& p) const {
        out.u32(layoutFields::windowVersion);
        out.u32(p.styleCode1);
        out.u32(p.styleCode2);
        out.u32(p.background);
        out.u32s(p.styleCodes3to21);
        out.text(p.caption, "caption length");
        out.u32(p.trailer);
    }
    void operator()(const LabelProperties& p) const {
        out.u32(layoutFields::labelVersion);
        out.u32s(p.codes1);
        out.u32s(p.colours1);
        out.u32(p.code2);
        out.u32(p.background);
        out.u32s(p.codes3);
        out.u32s(p.colours2);
        out.u32s(p.codes4);
        writeFont(out, p.font);
        out.u32(p.textColour);
        out.text(p.text, "text length");
        out.u32s(p.trailer);
    }
    void operator()(const EditBoxProperties& p) const {
        out.u32(layoutFields::editBoxVersion);
        out.u32(p.code1);
        out.u32(p.textColour);
        out.u32(p.background);
        out.u32s(p.codes2);
        out.u16(p.passwordChar);
        out.u32s(p.codes3);
        writeFont(out, p.font);
        out.text(p.text, "text length");
        out.u32s(p.trailer);
    }
    void operator()(const ButtonProperties& p) const {
        out.u32(layoutFields::buttonVersion);
        out.u32s(p.codes);
        writeFont(out, p.font);
        out.text(p.caption, "caption length");
    }
    void operator()(const TransparentLabelProperties& p) const {
        out.u32(layoutFields::transparentLabelVersion);
        out.u32s(p.codes);
        out.text(p.caption, "caption length");
    }
    void operator()(const TimerProperties& p) const {
        out.u32(layoutFields::timerVersion);
        out.u32(p.interval);
    }
    void operator()(const RawProperties& p) const { out.bytes(p.bytes); }
};

void writeRecord(Sink& out, const UnitRecord& u) {
    const std::size_t start = out.size();
    out.u32(0); // record size, once known
    out.u32(u.typeId);
    out.bytes(u.reserved.afterTypeId);
    out.cString(u.name);
    out.cString(u.remark);
    out.u32(u.reserved.afterRemark);
    out.i32(u.left);
    out.i32(u.top);
    out.i32(u.width);
    out.i32(u.height);
    out.u32s(u.reserved.afterGeometry);
    out.lengthAndBytes(u.list, "list length");
    out.lengthAndBytes(u.block, "block length");
    out.cString(u.tag);
    out.u32(u.reserved.afterTag);
    out.u32(u.flags);
    out.u32(u.tabIndex);
    out.length(u.bindings.size(), "binding count");
    for (const auto& b : u.bindings) {
        out.u32(b.event);
        out.u32(b.handler);
    }
    out.bytes(u.reserved.afterBindings);
    std::visit(PropertyWriter{out}, u.properties);
    out.patchLength(start, out.size() - start - 4, "record size");
}

void writeBlock(Sink& out, const Window& w) {
    out.u32s(w.headerWords);
    out.length(w.units.size(), "record count");
    const std::size_t bodySizeAt = out.size();
    out.u32(0);
    for (const auto& u : w.units) out.u32(u.unitId);
    const std::size_t offsetsAt = out.size();
    for (std::size_t i = 0; i < w.units.size(); ++i) out.u32(0);
    const std::size_t areaStart = out.size();
    for (std::size_t i = 0; i < w.units.size(); ++i) {
        out.patchLength(offsetsAt + 4 * i, out.size() - areaStart, "record offset");
        writeRecord(out, w.units[i]);
    }
    out.patchLength(bodySizeAt, out.size() - bodySizeAt - 4, "body size");
}

std::vector<std::uint8_t> finish(Sink& out) {
    if (!out.ok()) throw std::length_error("window layout: " + out.error());
    return out.take();
}

} // namespace

std::vector<std::uint8_t> writeWindowLayouts(const std::vector<Window>& windows) {
    Sink out;
    out.length(8 * windows.size(), "table size");
    for (const auto& w : windows) out.u32(w.windowId);
    for (const auto& w : windows) out.u32(w.secondValue);
    for (const auto& w : windows) writeBlock(out, w);
    return finish(out);
}

std::vector<std::uint8_t> writeUnitRecord(const UnitRecord& unit) {
    Sink out;
    writeRecord(out, unit);
    return finish(out);
}

} // namespace image
