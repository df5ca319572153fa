/*
 * Parses the form section's window-layout bytes into Window and UnitRecord values, or returns the
 * first malformed field with its absolute byte offset. readWindowLayouts reads the window table,
 * then calls readBlock once per window, each block starting where the previous one ended.
 * readBlock checks the unit-id and record-offset arrays and calls readRecordAt for each record.
 * readRecordAt reads the record's fields through FieldReader and passes the remainder to
 * readProperties. Each nested ByteCursor ends at its record or block, so a length can never reach
 * past its container; readUnitRecord enters readRecordAt directly for a lone record.
 */
#include "window_layout_reader.h"

#include "byte_cursor.h"
#include "window_layout_fields.h"

namespace image {
namespace {

using imageBytes::hex;

// Everything from the cursor to the record's end.
PropertyBlock readProperties(ByteCursor& c, std::uint32_t kind) {
    // No bytes left means the record has no property block; PropertyWriter writes a monostate back
    // as nothing, so the round trip holds.
    if (c.atEnd()) return std::monostate{};
    // Copied before the version word is read, so a block kept raw still starts with its version
    // word and is written back byte for byte.
    const ByteCursor whole = c;
    const std::uint32_t version = c.u32("property block version");
    // A short version word leaves its error on the cursor; readRecordAt checks block.ok() and
    // discards this value.
    if (!c.ok()) return {};
    PropertyBlock block;
    // The lambda returns true once the (type, version) pair matched and block is settled or the
    // cursor has failed; false from anyDecodedKind is treated as no known kind matching.
    const bool decodedKind = layoutFields::anyDecodedKind([&]<class P>(P properties) {
        using Kind = layoutFields::BlockKind<P>;
        // Both must match: a known type id with a version this code lacks falls through to the raw
        // copy at the end.
        if (kind != Kind::type || version != Kind::version) return false;
        FieldReader in(c);
        fields(in, properties);
        // A field running past the block's end is an error, not raw data: returning true keeps the
        // raw fallback below from hiding the cursor's error.
        if (!c.ok()) return true;
        // Bytes past the last known field may belong to a revision of the kind this program does not
        // know, as may a nested block of another length; keeping the block whole keeps them.
        if (!in.stopped() && c.atEnd())
            block = std::move(properties);
        else
            block = RawProperties{ByteCursor(whole).rest()};
        return true;
    });
    // Unknown kinds keep every byte from the version word to the record's end.
    if (!decodedKind) block = RawProperties{ByteCursor(whole).rest()};
    return block;
}

// The record at the start of span; outerScope names what span ends with, for messages.
// recordBytes receives the record's length including its size word.
std::expected<UnitRecord, std::string> readRecordAt(std::span<const std::uint8_t> span, std::size_t base,
                                                    std::uint32_t unitId, const std::string& prefix,
                                                    const std::string& outerScope, std::size_t& recordBytes,
                                                    std::size_t* geometryAt = nullptr) {
    // This cursor spans everything given, so the size word is checked against what the span holds
    // and its message names outerScope.
    ByteCursor head(span, 0, span.size(), base, outerScope, prefix);
    const std::uint32_t size = head.u32("record size");
    if (!head.lengthFits(size, base, "record size")) return std::unexpected(head.error());
    // The size word excludes itself: a size of 0x20 makes recordBytes 0x24.
    recordBytes = 4 + std::size_t{size};

    // Fields are read after the size word and cannot pass the record's end, so a long field errors
    // instead of reading the next record.
    ByteCursor c(span, 4, recordBytes, base, "record", prefix);
    UnitRecord u;
    u.unitId = unitId;
    FieldReader in(c);
    // When geometryAt is given, it receives the offset at which the "left" field is read.
    in.noteOffsetOf("left", geometryAt);
    fields(in, u);
    if (!c.ok()) return std::unexpected(c.error());

    // The property block is whatever the fixed fields left, up to the record's end.
    ByteCursor block(span, c.position(), recordBytes, base, "property block", prefix);
    u.properties = readProperties(block, u.typeId);
    if (!block.ok()) return std::unexpected(block.error());
    return u;
}

// The block of window index at pos; returns where the next block starts.
std::expected<std::size_t, std::string> readBlock(std::span<const std::uint8_t> data, std::size_t pos,
                                                  std::size_t index, Window& w, std::vector<std::size_t>* geometryAt) {
    // Names the window by index and id in every message from this block.
    const std::string window = "window " + std::to_string(index) + " (id " + hex(w.windowId) + ")";
    const std::string prefix = window + " block at " + hex(pos) + ": ";
    // Base 0 because data is the whole section, so offsets in messages are already absolute.
    ByteCursor head(data, pos, data.size(), 0, "data", prefix);
    // The four header words are kept as read, for the writer to reproduce.
    w.headerWords = head.u32s<4>("header word");
    const std::size_t countAt = head.offset();
    const std::uint32_t count = head.u32("record count");
    const std::size_t bodyAt = head.offset();
    const std::uint32_t body = head.u32("body size");
    if (!head.lengthFits(body, bodyAt, "body size")) return std::unexpected(head.error());
    // body counts from after the body-size word, so blockEnd is where the next window's block
    // starts.
    const std::size_t blockEnd = head.position() + body;

    ByteCursor c(data, head.position(), blockEnd, 0, "window block", prefix);
    // Record 0 must be the window's own record, so an empty block cannot be valid.
    if (count == 0)
        return std::unexpected(prefix + "record count 0 at " + hex(countAt) + ": the window's own record is missing");
    // Each record needs a unit id and an offset, 8 bytes; the 64-bit product cannot overflow. For
    // example, count 3 with body 20 fails because 24 > 20.
    if (std::uint64_t{count} * 8 > body)
        return std::unexpected(prefix + "record count " + std::to_string(count) + " at " + hex(countAt) +
                               ": its unit ids and record offsets run past the window block ending at " +
                               hex(blockEnd));
    std::vector<std::uint32_t> unitIds(count), offsets(count);
    for (auto& id : unitIds) id = c.u32("unit id");
    for (auto& o : offsets) o = c.u32("record offset");
    if (!c.ok()) return std::unexpected(c.error());

    // Record offsets are relative to the start of this area, which follows the offset array.
    const std::size_t areaStart = c.position();
    const std::size_t areaSize = blockEnd - areaStart;
    // The offset array lies right before the area, so with count 3 it starts 12 bytes before
    // areaStart; this is used only in messages.
    const std::size_t offsetsAt = areaStart - 4 * std::size_t{count};
    std::size_t next = 0; // where the next record must start: the writer lays them back to back
    w.units.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string offsetField = prefix + "record offset " + hex(offsets[k]) + " of record " +
                                        std::to_string(k) + " at " + hex(offsetsAt + 4 * k);
        if (offsets[k] > areaSize)
            return std::unexpected(offsetField + " runs past the window block ending at " + hex(blockEnd));
        // Offsets must equal the running total of record lengths: records of 0x24 and 0x30 bytes
        // need offsets 0, 0x24 and 0x54.
        if (offsets[k] != next)
            return std::unexpected(offsetField + " is not where the previous record ends (" + hex(next) +
                                   "): records lie back to back");
        const std::size_t recordStart = areaStart + offsets[k];
        const std::string recordPrefix = window + ": unit record " + std::to_string(k) + " (unit " + hex(unitIds[k]) +
                                         ") at " + hex(recordStart) + ": ";
        std::size_t recordBytes = 0;
        std::size_t geometry = 0;
        // The subspan ends at the block's end, so a record's size word cannot claim bytes beyond
        // this window; recordStart as base keeps messages absolute.
        auto unit = readRecordAt(data.subspan(recordStart, blockEnd - recordStart), recordStart, unitIds[k],
                                 recordPrefix, "window block", recordBytes, &geometry);
        if (!unit) return std::unexpected(unit.error());
        if (geometryAt) geometryAt->push_back(geometry);
        w.units.push_back(std::move(*unit));
        next += recordBytes;
    }
    // Trailing bytes are refused because writeBlock would not reproduce them.
    if (next != areaSize)
        return std::unexpected(prefix + std::to_string(areaSize - next) + " bytes after the last record, from " +
                               hex(areaStart + next) + " to the block's end at " + hex(blockEnd));
    // count is at least 1 here, so front() exists.
    if (w.units.front().typeId != typeId::window)
        return std::unexpected(window + ": unit record 0 (unit " + hex(unitIds[0]) + ") at " + hex(areaStart) +
                               ": type id " + hex(w.units.front().typeId) + " where the window's own record (" +
                               hex(typeId::window) + ") belongs");
    return blockEnd;
}

} // namespace

std::expected<std::vector<Window>, std::string> readWindowLayouts(std::span<const std::uint8_t> data,
                                                                  GeometryOffsets* geometryAt) {
    ByteCursor table(data, 0, data.size(), 0, "data", "window table: ");
    const std::uint32_t size = table.u32("table size");
    if (!table.ok()) return std::unexpected(table.error());
    // The table holds two u32 per window, all ids first and then all second values: size 24 means
    // three windows.
    if (size % 8 != 0)
        return std::unexpected("window table: table size " + std::to_string(size) + " at 0x0 is not a multiple of 8");
    if (!table.lengthFits(size, 0, "table size")) return std::unexpected(table.error());

    const std::size_t count = size / 8;
    std::vector<Window> windows(count);
    for (auto& w : windows) w.windowId = table.u32("window id");
    for (auto& w : windows) w.secondValue = table.u32("second value");

    std::size_t pos = table.position();
    // One inner vector per window, filled by readBlock in record order.
    if (geometryAt) geometryAt->assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        auto next = readBlock(data, pos, i, windows[i], geometryAt ? &(*geometryAt)[i] : nullptr);
        if (!next) return std::unexpected(next.error());
        pos = *next;
    }
    // Bytes after the last block are refused, like gaps inside a block, so a later write
    // reproduces the data exactly.
    if (pos != data.size())
        return std::unexpected(std::to_string(data.size() - pos) + " bytes after the last window block, from " +
                               hex(pos) + " to the data's end at " + hex(data.size()));
    return windows;
}

// Only the record's own length is read; recordBytes is not returned, and messages name the
// enclosing span "data".
std::expected<UnitRecord, std::string> readUnitRecord(std::span<const std::uint8_t> record, std::uint32_t unitId,
                                                      std::size_t baseOffset) {
    std::size_t recordBytes = 0;
    return readRecordAt(record, baseOffset, unitId,
                        "unit record (unit " + hex(unitId) + ") at " + hex(baseOffset) + ": ", "data", recordBytes);
}

} // namespace image
