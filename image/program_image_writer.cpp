/*
 * Turns a ProgramImage model into bytes. checkWritable first rejects models the format cannot
 * hold. A copy then goes through assignLayout, which places each section after the fixed header,
 * the DLL-command arrays and the library list. The writer emits the fixed header through the
 * shared field description, both DLL-command arrays, the CR-separated library records, and then
 * each section's header, fixups, data and trailing bytes in chain order, linking each header to
 * the next. relocBytes and makeRelocSection build a @reloc1 section from its four groups, declared
 * 4 bytes short by default.
 */
#include "image/program_image_writer.h"

#include "image/byte_cursor.h"
#include "image/program_image_fields.h"

#include <algorithm>

namespace image {

using imageBytes::hex;

namespace {

// Size of the library list exactly as writeProgramImage emits it: each record is its five fields
// plus four CR separators plus a closing NUL, and the list ends with one more NUL. Example: one
// library whose fields take 3, 2, 1, 1 and 0 bytes gives 1 + (7 + 4 + 1) = 13.
std::uint64_t libraryListSize(const ProgramImage& image) {
    std::uint64_t size = 1; // the closing empty record
    for (const Library& library : image.libraries)
        size += library.name.size() + library.identifier.size() + library.major.size() + library.minor.size() +
                library.description.size() + 4 + 1;
    return size;
}

std::expected<void, std::string> checkWritable(const ProgramImage& image) {
    if (image.sections.empty())
        return std::unexpected(std::string("the image has no sections; the chain needs at least one"));
    for (std::size_t i = 0; i < image.libraries.size(); ++i) {
        const Library& library = image.libraries[i];
        // CR separates fields and NUL closes a record, so either byte inside a field would make
        // the reader see different fields.
        for (const std::string* field :
             {&library.name, &library.identifier, &library.major, &library.minor, &library.description})
            if (field->find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
                return std::unexpected("library " + std::to_string(i + 1) +
                                       ": a field holds CR or NUL, "
                                       "which would split its record");
    }
    for (const Section& section : image.sections) {
        // Names are stored NUL-padded in 24 bytes, so 23 bytes is the longest name that still
        // leaves a terminating NUL.
        if (section.name.size() >= sectionNameSize || section.name.find('\0') != std::string::npos)
            return std::unexpected("section '" + section.name + "': name must be at most 23 bytes without NUL");
        // Such a section gets the data offset noOffset while its stored size still comes from
        // data.size(), so any bytes it held would be written with nothing pointing at them.
        if (!section.hasStoredData && (!section.data.empty() || !section.trailing.empty()))
            return std::unexpected("section '" + section.name + "': holds bytes but is marked without stored data");
    }
    return {};
}

// Reads header offsets from the sections, so it needs the copy that assignLayout has already
// filled.
FixedHeader fixedHeader(const ProgramImage& image) {
    FixedHeader header;
    header.reserved = image.reserved;
    // front() needs a non-empty chain, which checkWritable guarantees.
    header.firstSectionHeader = image.sections.front().headerOffset;
    header.words = image.headerWords;
    header.dllCommandCount = static_cast<std::uint32_t>(image.dllCommands.size());
    header.entryImageOffset = image.entryImageOffset;
    for (std::size_t i = 0; i < kindSectionNames.size(); ++i) {
        const Section* section = image.findSection(kindSectionNames[i]);
        // Each kind slot points at the first section of that name, or holds 0 when there is none.
        header.kindSectionHeaders[i] = section != nullptr ? section->headerOffset : 0;
    }
    header.word54 = image.word54;
    return header;
}

SectionHeader sectionHeader(const Section& section, std::uint32_t nextHeader) {
    SectionHeader header;
    // Counts the 56 fixed bytes plus 4 per fixup, because the fixups are written straight after
    // the header; for example, 3 fixups give 68.
    header.headerSize = static_cast<std::uint32_t>(sectionHeaderSize + 4 * section.fixups.size());
    header.nextHeader = nextHeader;
    header.flags = section.flags;
    // header.name starts zeroed, so the bytes after the name stay as NUL padding.
    std::copy(section.name.begin(), section.name.end(), header.name.begin()); // checked to fit with its NUL
    header.loadedSize = section.loadedSize;
    // Only data is declared; trailing bytes are written but left uncounted.
    header.storedSize = static_cast<std::uint32_t>(section.data.size());
    header.dataOffset = section.dataOffset;
    header.fixupCount = static_cast<std::uint32_t>(section.fixups.size());
    header.reserved = section.reserved;
    return header;
}

} // namespace

// Places each header, then its fixups, data and trailing bytes, back to back. Example: no DLL
// commands and no libraries (a 1-byte list) put the first header at 0x59; with 2 fixups and 10
// data bytes its data starts at 0x99 and the next header at 0xA3.
std::expected<void, std::string> assignLayout(ProgramImage& image) {
    std::uint64_t pos = fixedHeaderSize + 8 * std::uint64_t(image.dllCommands.size()) + libraryListSize(image);
    for (Section& section : image.sections) {
        // Offsets are 32-bit and 0xFFFFFFFF means "none", so everything must end below it.
        const std::uint64_t headerEnd = pos + sectionHeaderSize + 4 * std::uint64_t(section.fixups.size());
        const std::uint64_t end = headerEnd + section.data.size() + section.trailing.size();
        // The sums are 64-bit, so overflow past 32 bits is caught before narrowing.
        if (end >= noOffset)
            return std::unexpected("section '" + section.name + "' would end at " + hex(end) +
                                   ", past what 32-bit offsets can address");
        section.headerOffset = static_cast<std::uint32_t>(pos);
        // A section without stored data still takes header space, but records noOffset as its data
        // offset.
        section.dataOffset = section.hasStoredData ? static_cast<std::uint32_t>(headerEnd) : noOffset;
        pos = end;
    }
    return {};
}

std::expected<std::vector<std::uint8_t>, std::string> writeProgramImage(const ProgramImage& model) {
    if (auto writable = checkWritable(model); !writable) return std::unexpected(writable.error());
    // Lays out a copy, so the caller's model keeps the offsets it had.
    ProgramImage image = model;
    if (auto laidOut = assignLayout(image); !laidOut) return std::unexpected(laidOut.error());

    ByteSink out;
    FieldWriter writer(out);
    const FixedHeader fixed = fixedHeader(image);
    fields(writer, fixed);
    // All library-name offsets come first, then all function-name offsets: the 8 bytes per command
    // that assignLayout counted.
    for (const DllCommandEntry& command : image.dllCommands) out.u32(command.libraryNameOffset);
    for (const DllCommandEntry& command : image.dllCommands) out.u32(command.functionNameOffset);

    // This must match libraryListSize byte for byte; otherwise every section offset already
    // assigned would be wrong.
    for (const Library& library : image.libraries) {
        bool first = true;
        for (const std::string* field :
             {&library.name, &library.identifier, &library.major, &library.minor, &library.description}) {
            if (!first) out.u8('\r');
            first = false;
            out.bytes(std::span(reinterpret_cast<const std::uint8_t*>(field->data()), field->size()));
        }
        out.u8(0);
    }
    out.u8(0);

    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Section& section = image.sections[i];
        const bool last = i + 1 == image.sections.size();
        // The last header's next offset is noOffset, which ends the chain.
        const SectionHeader header = sectionHeader(section, last ? noOffset : image.sections[i + 1].headerOffset);
        fields(writer, header);
        for (std::uint32_t entry : section.fixups) out.u32(entry);
        out.bytes(section.data);
        out.bytes(section.trailing);
    }
    return out.take();
}

std::vector<std::uint8_t> relocBytes(const RelocGroups& groups) {
    ByteSink out;
    for (const auto& group : groups.groups) {
        // Each group is a count word followed by its offsets; groups of sizes 2, 0, 0 and 1 take
        // 16 + 12 = 28 bytes.
        out.u32(static_cast<std::uint32_t>(group.size()));
        for (std::uint32_t place : group) out.u32(place);
    }
    return out.take();
}

Section makeRelocSection(const RelocGroups& groups, bool declareShort) {
    Section section;
    section.name = std::string(relocSectionName);
    section.flags = 1;
    section.data = relocBytes(groups);
    if (declareShort) {
        // Four groups take at least 16 bytes, so there are always 4 to move past the declared end.
        section.trailing.assign(section.data.end() - 4, section.data.end());
        section.data.resize(section.data.size() - 4);
    }
    // Follows the declared size, so with declareShort it is 4 less than the bytes the groups take.
    section.loadedSize = static_cast<std::uint32_t>(section.data.size());
    return section;
}

} // namespace image
