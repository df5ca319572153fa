/*
 * Finds the program image inside a file's bytes. findImage checks the first bytes for the ELF or
 * MZ magic and passes the file to an ELF or a PE walker; any other file is taken as the image
 * itself. The ELF walker reads the section table's place from the 64-byte header, loads the
 * section-name table, and returns the section whose name matches. The PE walker follows the DOS
 * header's pointer to the PE header, skips the optional header, scans the 40-byte section entries,
 * and returns the length-prefixed image inside the matching section. Every read goes through a
 * ByteCursor whose ok() is checked, and each failure comes back as a message that says where the
 * bad field lies; the spans returned point into the caller's buffer.
 */
#include "image_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "image/byte_cursor.h"

namespace inspector {
namespace {

using image::imageBytes::hex;

// The ELF64 fields this lookup reads, in stored order; the gaps are fields it passes over.
constexpr std::size_t elfHeaderSize = 0x40, sectionTableAt = 0x28, entrySizeAt = 0x3A, minimumEntrySize = 0x40;
// Offset of the section's file offset within an ELF64 section header: after the 4-byte name,
// 4-byte type, 8-byte flags and 8-byte address.
constexpr std::size_t entryOffsetAt = 0x18;

// Only the three fields the search needs: where the name starts in the name table, and where the
// section's bytes lie in the file.
struct SectionEntry {
    std::uint32_t nameAt = 0;
    std::uint64_t offset = 0, size = 0;
};

// Reads entry index of the section table, entries entrySize bytes apart, and refuses any entry
// that starts or ends outside the file.
std::expected<SectionEntry, std::string> readEntry(std::span<const std::uint8_t> file, std::uint64_t table,
                                                   std::uint16_t entrySize, std::uint16_t index) {
    const std::uint64_t step = std::uint64_t{index} * entrySize;
    // If table + step would wrap past 2^64, at is set one past the file's end so the check below
    // refuses it instead of landing at a small wrapped offset.
    const std::uint64_t at = table <= std::numeric_limits<std::uint64_t>::max() - step ? table + step : file.size() + 1;
    const std::string outside =
        "ELF section header " + std::to_string(index) + " at " + hex(table + step) + " lies outside the file";
    if (at > file.size()) return std::unexpected(outside);
    image::ByteCursor c(file, at, file.size(), 0, "file", "");
    SectionEntry entry;
    entry.nameAt = c.u32("section name offset");
    // Skips 0x14 bytes so the next read lands at 0x18.
    c.skip(entryOffsetAt - 4, "section type, flags and address");
    entry.offset = c.u64("section offset");
    entry.size = c.u64("section size");
    if (!c.ok()) return std::unexpected(outside);
    return entry;
}

std::expected<std::span<const std::uint8_t>, std::string> findInElf(std::span<const std::uint8_t> file) {
    // A byte 4 of 2 is the 64-bit class and a byte 5 of 1 is little-endian; anything else, or a
    // file shorter than the 0x40-byte header, is refused.
    if (file.size() < elfHeaderSize || file[4] != 2 || file[5] != 1)
        return std::unexpected(std::string("ELF header: only 64-bit little-endian executables are read"));

    image::ByteCursor header(file, 0, elfHeaderSize, 0, "ELF header", "ELF header: ");
    header.skip(sectionTableAt, "identification, type, entry and program header fields");
    const std::uint64_t sectionTable = header.u64("section table offset");
    // 0x3A - 0x28 - 8 = 10 bytes: the flags, header size, and program header size and count; the
    // entry size, count and name-table index then follow at 0x3A, 0x3C and 0x3E.
    header.skip(entrySizeAt - sectionTableAt - 8, "flags and program header sizes");
    const std::uint16_t entrySize = header.u16("section entry size");
    const std::uint16_t count = header.u16("section count");
    const std::uint16_t namesIndex = header.u16("section names index");
    // Entries are read up to byte 0x28, so a smaller stated size would overlap the next entry;
    // larger sizes are stepped over.
    if (entrySize < minimumEntrySize)
        return std::unexpected("ELF header at " + hex(entrySizeAt) + ": section entry size " + hex(entrySize) +
                               " too small");

    // An index past the count yields an empty error, which the next line replaces with its own
    // message.
    const auto names =
        namesIndex < count ? readEntry(file, sectionTable, entrySize, namesIndex) : std::unexpected(std::string());
    if (!names || !image::imageBytes::fits(file.size(), names->offset, names->size))
        return std::unexpected("ELF section names (section " + std::to_string(namesIndex) + ") lie outside the file");
    const std::string_view nameTable(reinterpret_cast<const char*>(file.data() + names->offset), names->size);

    for (std::uint16_t i = 0; i < count; ++i) {
        const auto entry = readEntry(file, sectionTable, entrySize, i);
        if (!entry) return std::unexpected(entry.error());
        // A name offset past the table cannot name this section, so the entry is passed over.
        if (entry->nameAt >= nameTable.size()) continue;
        // With no NUL after the offset, find gives npos, the length comes out huge, and substr
        // stops at the table's end.
        const auto name = nameTable.substr(entry->nameAt, nameTable.find('\0', entry->nameAt) - entry->nameAt);
        if (name != imageSectionName) continue;
        if (!image::imageBytes::fits(file.size(), entry->offset, entry->size))
            return std::unexpected("ELF section " + std::string(name) + " at " + hex(entry->offset) +
                                   " runs past the file");
        return file.subspan(entry->offset, entry->size);
    }
    return std::unexpected(std::string("the executable carries no ") + imageSectionName + " section");
}

// The PE fields this lookup reads: the DOS stub's pointer to the PE signature, the file header's
// section count and optional-header size, and per section its name, sizes and file offset.
constexpr std::size_t peOffsetAt = 0x3C, peSectionEntrySize = 40, peImageAt = 16;

std::expected<std::span<const std::uint8_t>, std::string> findInPe(std::span<const std::uint8_t> file) {
    image::ByteCursor dos(file, "file", "PE file: ");
    // The DOS header's 32-bit field at 0x3C gives where the PE signature starts.
    dos.skip(peOffsetAt, "DOS header");
    const std::uint32_t peAt = dos.u32("PE header offset");
    if (!dos.ok()) return std::unexpected(dos.error());

    // The start is clamped to the file's size so the cursor can be built even when peAt lies past
    // the end; the failure recorded next makes every later read fail.
    image::ByteCursor header(file, std::min<std::size_t>(peAt, file.size()), file.size(), 0, "file", "PE file: ");
    if (peAt > file.size())
        header.fail("PE header offset " + hex(peAt) + " at " + hex(peOffsetAt) + " lies outside the file");
    const auto signature = header.bytes<4>("PE signature");
    // Compared only when the four bytes were read.
    if (header.ok() && std::memcmp(signature.data(), "PE\0\0", 4) != 0)
        header.fail("PE signature at " + hex(peAt) + " is missing");
    // File header layout: machine 2 bytes, section count 2, time stamp, symbol table pointer and
    // symbol count 12, optional header size 2, characteristics 2; the section table starts right
    // after the optional header.
    header.skip(2, "machine");
    const std::uint16_t count = header.u16("section count");
    header.skip(12, "time stamp and symbol table");
    const std::uint16_t optionalSize = header.u16("optional header size");
    header.skip(2, "characteristics");
    header.skip(optionalSize, "optional header");
    if (!header.ok()) return std::unexpected(header.error());

    const std::size_t tableAt = header.offset();
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each section entry is 40 bytes; an entry past the file's end is clamped there so its
        // reads fail and report.
        const std::size_t at = tableAt + std::size_t{i} * peSectionEntrySize;
        image::ByteCursor entry(file, std::min(at, file.size()), file.size(), 0, "file",
                                "PE section header " + std::to_string(i) + ": ");
        const auto rawName = entry.bytes<8>("section name");
        const std::uint32_t virtualSize = entry.u32("section virtual size");
        entry.skip(4, "section address");
        const std::uint32_t storedSize = entry.u32("section stored size");
        const std::uint32_t storedAt = entry.u32("section file offset");
        if (!entry.ok()) return std::unexpected(entry.error());
        // The name is NUL-padded to eight bytes; a full eight-byte name has no NUL, and find
        // returns end.
        const std::string_view name(reinterpret_cast<const char*>(rawName.data()),
                                    std::find(rawName.begin(), rawName.end(), 0) - rawName.begin());
        if (name != peImageSectionName) continue;
        // The stored bytes are padded to the file alignment; the virtual size is the image's own.
        const std::uint32_t size = virtualSize != 0 ? virtualSize : storedSize;
        // Example: a virtual size of 0x1200 with a stored size of 0x1000 is refused, since the
        // bytes past 0x1000 are not in the file.
        if (size > storedSize)
            return std::unexpected("PE section " + std::string(name) + " at " + hex(at) + ": virtual size " +
                                   hex(size) + " exceeds its stored size " + hex(storedSize));
        if (!image::imageBytes::fits(file.size(), storedAt, size))
            return std::unexpected("PE section " + std::string(name) + " at " + hex(storedAt) + " runs past the file");
        // The section's size is rounded up by the toolchain, so it gives the image's length first.
        image::ByteCursor section(file, storedAt, std::size_t{storedAt} + size, 0, "section",
                                  "PE section " + std::string(name) + ": ");
        const std::uint32_t length = section.u32("image length");
        // 12 bytes after the 4-byte length, so the image starts at offset 16.
        section.skip(peImageAt - 4, "padding before the image");
        // The cursor ends at the section's size, so a length larger than what follows fails here.
        const auto carried = section.span(length, "image");
        if (!section.ok()) return std::unexpected(section.error());
        return carried;
    }
    return std::unexpected(std::string("the executable carries no ") + peImageSectionName + " section");
}

} // namespace

std::expected<std::span<const std::uint8_t>, std::string> findImage(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t elfMagic[4] = {0x7f, 'E', 'L', 'F'};
    if (file.size() >= 4 && std::memcmp(file.data(), elfMagic, 4) == 0) return findInElf(file);
    if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') return findInPe(file);
    // A file with neither the ELF nor the MZ magic, including one under two bytes, is taken as the
    // image itself.
    return file;
}

} // namespace inspector
