/*
 * Builds a native build's code section and reads its routine records back. buildCodeSection
 * zero-fills the section. It writes a record for each placed routine, numbered by the routine's
 * position in the span, and ends the section with one indirect-jump stub per service slot,
 * reporting each stub operand as a service-table fixup. readRoutineRecord checks the bounds,
 * marker and kind of one record at a given offset and decodes it, so a record the builder wrote
 * reads back as its number and kind.
 */
#include "native_code.h"

#include "byte_cursor.h"

namespace image::nativeCode {
namespace {

using imageBytes::hex;

void put32(std::vector<std::uint8_t>& data, std::size_t at, std::uint32_t value) {
    imageBytes::storeU32(data, at, value);
}

} // namespace

std::expected<CodeSection, std::string> buildCodeSection(std::span<const PlacedRoutine> routines, std::uint32_t size) {
    // The stubs take the last stubSlots.size() * stubSize bytes, which is 66 with the eleven
    // slots. A size of 0x100 puts them at 0xBE, and any size of 66 or less gives 0, which fails.
    const std::uint64_t stubsAt =
        std::uint64_t{size} >= stubSlots.size() * stubSize ? size - stubSlots.size() * stubSize : 0;
    if (stubsAt == 0) return std::unexpected("code section of " + hex(size) + " bytes has no room for the stubs");
    CodeSection section;
    section.data.assign(size, 0);
    // Marks every byte a record has taken, so a second record landing on any of them is caught.
    std::vector<bool> used(size, false);
    for (std::size_t number = 0; number < routines.size(); ++number) {
        const auto& r = routines[number];
        // This runs before any byte is marked, so every index into used below stays under stubsAt
        // and inside the section.
        if (std::uint64_t{r.offset} + recordSize > stubsAt)
            return std::unexpected("routine " + std::to_string(number) + " at " + hex(r.offset) +
                                   " runs into the service stubs at " + hex(stubsAt));
        for (std::uint32_t i = 0; i < recordSize; ++i) {
            if (used[r.offset + i])
                return std::unexpected("routine " + std::to_string(number) + " at " + hex(r.offset) +
                                       " overlaps another routine's record");
            used[r.offset + i] = true;
        }
        // The fourth word of each record is never written and stays 0 from the zero fill.
        put32(section.data, r.offset, recordMarker);
        put32(section.data, r.offset + 4, static_cast<std::uint32_t>(number));
        put32(section.data, r.offset + 8, static_cast<std::uint32_t>(r.kind));
    }
    for (std::size_t i = 0; i < stubSlots.size(); ++i) {
        const auto at = static_cast<std::uint32_t>(stubsAt + i * stubSize);
        section.data[at] = 0xFF;
        section.data[at + 1] = 0x25;
        put32(section.data, at + 2, stubSlots[i]);
        // The fixup word is the operand's place shifted left by three bits, with kind 0 in the low
        // bits. A stub at 0xBE has its operand at 0xC0 and fixup 0x600.
        section.fixups.push_back((at + 2) << 3); // kind 0: the service table
    }
    return section;
}

std::expected<RoutineRecord, std::string> readRoutineRecord(std::span<const std::uint8_t> code, std::uint32_t offset) {
    // The bounds are checked before the cursor is built, so the three reads below cannot run
    // short.
    if (!imageBytes::fits(code.size(), offset, recordSize))
        return std::unexpected("code offset " + hex(offset) + ": a routine record does not fit the code section (" +
                               hex(code.size()) + " bytes)");
    ByteCursor record(code, offset, offset + recordSize, 0, "routine record", "");
    const std::uint32_t marker = record.u32("marker");
    const std::uint32_t number = record.u32("routine number");
    // Keeps the kind's own offset, eight bytes past the record start, so an unknown kind is
    // reported where it lies. The fourth word is never read or checked.
    const std::size_t kindAt = record.offset();
    const std::uint32_t kind = record.u32("routine kind");
    if (marker != recordMarker)
        return std::unexpected("code offset " + hex(offset) + ": no routine record there (marker " + hex(marker) + ")");
    // Any value above method's is rejected before the cast, so the enum only ever holds a named
    // kind.
    if (kind > static_cast<std::uint32_t>(RoutineKind::method))
        return std::unexpected("code offset " + hex(kindAt) + ": routine kind " + std::to_string(kind) +
                               " is not known");
    return RoutineRecord{number, static_cast<RoutineKind>(kind)};
}

} // namespace image::nativeCode
