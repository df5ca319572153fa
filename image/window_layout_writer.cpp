/*
 * Serialises the layout model into the bytes readWindowLayouts parses. writeWindowLayouts emits
 * the window table, then calls writeBlock for each window, which calls writeRecord for each unit.
 * Length words that depend on later content are written as 0 and patched once that content is
 * known. ByteSink keeps any failure, which finish turns into the error result.
 */
#include "window_layout_writer.h"

#include <variant>

#include "byte_cursor.h"
#include "window_layout_fields.h"

namespace image {
namespace {

using Sink = ByteSink;

struct PropertyWriter {
    Sink& out;

    void operator()(const std::monostate&) const {}
    // Raw bytes already start with their version word, so none is added.
    void operator()(const RawProperties& p) const { out.bytes(p.bytes); }
    template <class P> void operator()(const P& p) const {
        // The version word comes before the fields, in the order readProperties expects.
        out.u32(layoutFields::BlockKind<P>::version);
        FieldWriter io(out);
        fields(io, p);
    }
};

void writeRecord(Sink& out, const UnitRecord& u) {
    const std::size_t start = out.size();
    out.u32(0); // record size, once known
    FieldWriter io(out);
    fields(io, u);
    std::visit(PropertyWriter{out}, u.properties);
    // The length excludes the 4-byte size word itself.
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
        // Patched before the record is written, so each offset is the number of record bytes so
        // far: 0 for the first record.
        out.patchLength(offsetsAt + 4 * i, out.size() - areaStart, "record offset");
        writeRecord(out, w.units[i]);
    }
    // Counts everything after the body-size word: unit ids, offsets and records.
    out.patchLength(bodySizeAt, out.size() - bodySizeAt - 4, "body size");
}

std::expected<std::vector<std::uint8_t>, std::string> finish(Sink& out) {
    if (!out.ok()) return std::unexpected("window layout: " + out.error());
    return out.take();
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> writeWindowLayouts(const std::vector<Window>& windows) {
    Sink out;
    out.length(8 * windows.size(), "table size");
    for (const auto& w : windows) out.u32(w.windowId);
    for (const auto& w : windows) out.u32(w.secondValue);
    for (const auto& w : windows) writeBlock(out, w);
    return finish(out);
}

std::expected<std::vector<std::uint8_t>, std::string> writeUnitRecord(const UnitRecord& unit) {
    Sink out;
    writeRecord(out, unit);
    return finish(out);
}

} // namespace image
