/*
 * Reads a program image into a ProgramImage and answers questions about it afterwards.
 * readProgramImage walks the image in order. First come the fixed header and two arrays of
 * DLL-command name offsets, then a list of CR-separated library records ended by an empty record.
 * Then it follows the section chain by next-header offsets, guarding against loops and overlong
 * chains. The header's direct section offsets must agree with that chain. Last, it keeps any
 * @reloc1 bytes that the groups use past the section's stored size. The ProgramImage methods then
 * resolve the entry routine's code offset, the reloc groups, and the DLL names held in the const
 * section.
 */
#include "image/program_image.h"

#include "image/byte_cursor.h"
#include "image/program_image_fields.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace image {

using imageBytes::fits;
using imageBytes::hex;

namespace {

using Bytes = std::span<const std::uint8_t>;

// A suffix for messages giving the whole image's size.
std::string sizeNote(std::size_t size) { return " (size " + hex(size) + ")"; }

struct ParsedRelocGroups {
    RelocGroups groups;
    // Bytes taken by all groups together, counts included. This can exceed the section's stored
    // size.
    std::size_t byteCount = 0;
};

// Four groups from the start of bytes, each a count and that many code offsets; base is the image
// offset of bytes[0], for messages.
std::expected<ParsedRelocGroups, std::string> parseRelocGroups(Bytes bytes, std::uint64_t base) {
    // base only shifts the offsets named in messages; reading starts at bytes[0].
    ByteCursor c(bytes, 0, bytes.size(), base, "@reloc1 data", "");
    ParsedRelocGroups parsed;
    for (std::size_t g = 0; g < parsed.groups.groups.size(); ++g) {
        const std::string where = "@reloc1 group " + std::to_string(g + 1) + " at " + hex(c.offset());
        const std::string end = " runs past the end (" + hex(c.endOffset()) + ")";
        if (c.remaining() < 4) return std::unexpected(where + ": count" + end);
        const std::uint32_t count = c.u32("count");
        // Comparing against remaining / 4 avoids multiplying the count. With 12 bytes left, a
        // count of 3 passes and 4 fails before anything is reserved.
        if (count > c.remaining() / 4) return std::unexpected(where + ": count " + std::to_string(count) + end);
        auto& group = parsed.groups.groups[g];
        group.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) group.push_back(c.u32("code offset"));
    }
    // The cursor began at 0, so its position is the number of bytes consumed.
    parsed.byteCount = c.position();
    return parsed;
}

std::expected<std::vector<Library>, std::string> readLibraries(Bytes bytes, std::size_t start) {
    std::vector<Library> libraries;
    // Offsets here are image offsets, since the cursor spans the whole image from start.
    ByteCursor c(bytes, start, bytes.size(), 0, "image", "");
    for (;;) {
        const std::string where = "library record " + std::to_string(libraries.size() + 1) + " at " + hex(c.offset());
        if (c.atEnd())
            return std::unexpected("library list at " + hex(start) + ": reaches the end of the image" +
                                   sizeNote(bytes.size()) + " without its closing empty record");
        // A record must end in a NUL somewhere ahead; otherwise the read below would run off the
        // image.
        if (c.distanceTo(0) == std::string::npos)
            return std::unexpected(where + ": no terminating NUL before the end of the image" + sizeNote(bytes.size()));
        const std::string record = c.cString("library record");
        // The empty record closes the list and is the only way the loop returns successfully.
        if (record.empty()) return libraries;

        // Starting with one field and adding one per CR means four CRs give the five fields. Empty
        // fields such as "a\r\r\r\r" are accepted.
        std::vector<std::string> fields(1);
        for (char ch : record) {
            if (ch == '\r')
                fields.emplace_back();
            else
                fields.back().push_back(ch);
        }
        if (fields.size() != 5)
            return std::unexpected(where + ": " + std::to_string(fields.size()) +
                                   " fields, expected 5 (name, identifier, major, minor, description)");
        libraries.push_back(Library{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                                    std::move(fields[3]), std::move(fields[4])});
    }
}

// next is set as soon as the header is parsed, before the checks below. The caller uses it only
// when the whole section reads without error.
std::expected<Section, std::string> readSection(Bytes bytes, std::size_t at, std::uint32_t& next) {
    const std::string where = "section header at " + hex(at);
    if (!fits(bytes.size(), at, sectionHeaderSize))
        return std::unexpected(where + ": the 56-byte header runs past the image" + sizeNote(bytes.size()));
    ByteCursor c(bytes, at, at + sectionHeaderSize, 0, "section header", where + ": ");
    FieldReader in(c);
    SectionHeader header;
    fields(in, header);

    Section section;
    section.headerOffset = static_cast<std::uint32_t>(at);
    next = header.nextHeader;
    section.flags = header.flags;
    section.loadedSize = header.loadedSize;
    section.reserved = header.reserved;

    // The name must be NUL-padded exactly, or writing it back would change the bytes.
    const std::size_t nameAt = at + sectionField::name;
    const auto& name = header.name;
    const auto nul = std::find(name.begin(), name.end(), std::uint8_t{0});
    if (nul == name.end())
        return std::unexpected(where + ": name at " + hex(nameAt) + " is not NUL-terminated within 24 bytes");
    // Every byte after the first NUL must be zero. For example, "code", a NUL and then a stray
    // byte is rejected at that stray byte.
    const auto padding = std::find_if(nul, name.end(), [](std::uint8_t b) { return b != 0; });
    if (padding != name.end())
        return std::unexpected(where + ": name padding at " + hex(nameAt + std::size_t(padding - name.begin())) +
                               " is not zero");
    section.name.assign(name.begin(), nul);

    // Computed in 64 bits, so a huge fixup count cannot wrap the size.
    const std::uint64_t fixupBytes = std::uint64_t(header.fixupCount) * 4;
    const std::size_t fixupsAt = at + sectionHeaderSize;
    if (!fits(bytes.size(), fixupsAt, fixupBytes))
        return std::unexpected(where + ": fixup count " + std::to_string(header.fixupCount) + " runs past the image" +
                               sizeNote(bytes.size()));
    // The header size must cover the 56-byte header plus the fixup list exactly: 3 fixups need
    // 0x44.
    if (header.headerSize != sectionHeaderSize + fixupBytes)
        return std::unexpected(where + ": header size " + hex(header.headerSize) + " is not 56 + 4 * fixup count " +
                               std::to_string(header.fixupCount));
    ByteCursor fixups(bytes, fixupsAt, fixupsAt + fixupBytes, 0, "fixup list", where + ": ");
    section.fixups.reserve(header.fixupCount);
    for (std::size_t i = 0; i < header.fixupCount; ++i) section.fixups.push_back(fixups.u32("fixup"));

    // The data offset noOffset marks a section with nothing stored, so a nonzero stored size
    // alongside it is inconsistent.
    if (header.dataOffset == noOffset) {
        if (header.storedSize != 0)
            return std::unexpected(where + ": stored size " + hex(header.storedSize) +
                                   " given without stored data (data offset 0xffffffff)");
        section.hasStoredData = false;
        section.dataOffset = noOffset;
    } else {
        if (!fits(bytes.size(), header.dataOffset, header.storedSize))
            return std::unexpected(where + ": stored size " + hex(header.storedSize) + " at data offset " +
                                   hex(header.dataOffset) + " runs past the image" + sizeNote(bytes.size()));
        section.dataOffset = header.dataOffset;
        const auto data = bytes.subspan(header.dataOffset, header.storedSize);
        // The stored bytes are copied out, so the Section does not depend on the input buffer.
        section.data.assign(data.begin(), data.end());
    }
    return section;
}

std::expected<std::vector<Section>, std::string> readChain(Bytes bytes, std::uint32_t first) {
    std::vector<Section> sections;
    // Every header offset already read; meeting one again means the chain loops.
    std::set<std::uint32_t> visited;
    std::uint32_t at = first;
    // Names the field that pointed at the current header, so a bad offset is blamed on the header
    // that gave it.
    std::string pointer = "header at " + hex(headerField::firstSectionHeader) + ": first section header offset ";
    for (;;) {
        if (!fits(bytes.size(), at, sectionHeaderSize))
            return std::unexpected(pointer + hex(at) + " leaves the image" + sizeNote(bytes.size()));
        if (!visited.insert(at).second) return std::unexpected(pointer + hex(at) + " loops back to an earlier section");
        // Checked before reading, so at most maxSections headers are ever parsed.
        if (sections.size() == maxSections)
            return std::unexpected(pointer + hex(at) + " starts section " + std::to_string(maxSections + 1) +
                                   ", more than the chain may hold");
        std::uint32_t next = 0;
        auto section = readSection(bytes, at, next);
        if (!section) return std::unexpected(section.error());
        sections.push_back(std::move(*section));
        // noOffset in a next-header field ends the chain.
        if (next == noOffset) return sections;
        pointer = "section header at " + hex(at) + ": next header offset ";
        at = next;
    }
}

// Keeps the @reloc1 bytes that its groups take past the declared end, so that writing gives them back.
std::expected<void, std::string> readRelocTrailing(Bytes bytes, ProgramImage& image) {
    Section* reloc = image.findSection(relocSectionName);
    if (reloc == nullptr || !reloc->hasStoredData) return {};
    // Parsed from the data offset to the end of the image, not just the stored size, so groups
    // that run past the declared end are found.
    auto parsed = parseRelocGroups(bytes.subspan(reloc->dataOffset), reloc->dataOffset);
    if (!parsed) return std::unexpected(parsed.error());
    const std::size_t declaredEnd = std::size_t(reloc->dataOffset) + reloc->data.size();
    const std::size_t groupsEnd = std::size_t(reloc->dataOffset) + parsed->byteCount;
    // Nothing extends past the stored data, so there is nothing to keep.
    if (groupsEnd <= declaredEnd) return {};

    // The chain was followed by next-header offsets, so the section after @reloc1 in it is the one
    // its header points at.
    const std::size_t index = static_cast<std::size_t>(reloc - image.sections.data());
    const std::uint32_t nextHeader =
        index + 1 < image.sections.size() ? image.sections[index + 1].headerOffset : noOffset;
    // Only a header that begins inside the extra bytes is rejected. A header before the declared
    // end or after the groups is accepted here.
    if (nextHeader != noOffset && nextHeader >= declaredEnd && nextHeader < groupsEnd)
        return std::unexpected("section header at " + hex(reloc->headerOffset) + ": next header offset " +
                               hex(nextHeader) + " lies inside the @reloc1 groups, which end at " + hex(groupsEnd));
    // For example, data at 0x200 with stored size 0x10, whose groups need 0x18 bytes, keeps the 8
    // bytes from 0x210 to 0x218.
    reloc->trailing.assign(bytes.begin() + declaredEnd, bytes.begin() + groupsEnd);
    return {};
}

std::expected<std::string, std::string> constText(const Section& constSection, std::uint32_t offset,
                                                  const std::string& what) {
    const auto& data = constSection.data;
    if (offset >= data.size())
        return std::unexpected(what + " " + hex(offset) + " is outside the const data (size " + hex(data.size()) + ")");
    // Searches only up to the end of the const data, so a string without a NUL is an error rather
    // than an overrun.
    const void* nul = std::memchr(data.data() + offset, 0, data.size() - offset);
    if (nul == nullptr)
        return std::unexpected(what + " " + hex(offset) + " has no NUL before the end of the const data");
    // The string stops before the NUL. An offset that points straight at a NUL gives an empty
    // name.
    return std::string(reinterpret_cast<const char*>(data.data() + offset), static_cast<const char*>(nul));
}

} // namespace

const Section* ProgramImage::findSection(std::string_view name) const {
    // Returns the first section with that name; any later duplicates cannot be reached.
    for (const Section& section : sections)
        if (section.name == name) return &section;
    return nullptr;
}

Section* ProgramImage::findSection(std::string_view name) {
    // Casting away const is valid because this object itself is not const.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::expected<std::uint32_t, std::string> ProgramImage::entryCodeOffset() const {
    const std::string field =
        "header at " + hex(headerField::entryRoutine) + ": entry routine offset " + hex(entryImageOffset);
    const Section* code = findSection("code");
    if (code == nullptr || !code->hasStoredData)
        return std::unexpected(field + " but the image has no stored code section");
    // The first test comes first so the subtraction cannot wrap. Data at 0x400 with an entry at
    // 0x430 gives code offset 0x30; the offset must land inside the stored bytes.
    if (entryImageOffset < code->dataOffset || entryImageOffset - code->dataOffset >= code->data.size())
        return std::unexpected(field + " lies outside the code data at " + hex(code->dataOffset) + " (size " +
                               hex(code->data.size()) + ")");
    return entryImageOffset - code->dataOffset;
}

std::expected<RelocGroups, std::string> ProgramImage::relocGroups() const {
    const Section* reloc = findSection(relocSectionName);
    if (reloc == nullptr) return std::unexpected("no @reloc1 section in the chain");
    // The stored bytes and the trailing bytes are joined, so groups that ran past the declared end
    // parse whole again.
    std::vector<std::uint8_t> all = reloc->data;
    all.insert(all.end(), reloc->trailing.begin(), reloc->trailing.end());
    // A section with no stored data reports offsets from 0.
    auto parsed = parseRelocGroups(all, reloc->hasStoredData ? reloc->dataOffset : 0);
    if (!parsed) return std::unexpected(parsed.error());
    return std::move(parsed->groups);
}

std::expected<std::vector<DllCommandNames>, std::string> ProgramImage::dllCommandNames() const {
    std::vector<DllCommandNames> names;
    // An empty table needs no const section.
    if (dllCommands.empty()) return names;
    const Section* constSection = findSection("const");
    if (constSection == nullptr)
        return std::unexpected("DLL-command table: the image has no const section for its names");
    const std::size_t n = dllCommands.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The library offsets sit in the first n words after dllArrays and the function offsets in
        // the next n, which is what these message offsets follow.
        auto library = constText(*constSection, dllCommands[i].libraryNameOffset,
                                 "header at " + hex(headerField::dllArrays + 4 * i) + ": DLL command " +
                                     std::to_string(i) + " library name offset");
        if (!library) return std::unexpected(library.error());
        auto function = constText(*constSection, dllCommands[i].functionNameOffset,
                                  "header at " + hex(headerField::dllArrays + 4 * (n + i)) + ": DLL command " +
                                      std::to_string(i) + " function name offset");
        if (!function) return std::unexpected(function.error());
        names.push_back({std::move(*library), std::move(*function)});
    }
    return names;
}

std::expected<ProgramImage, std::string> readProgramImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < fixedHeaderSize)
        return std::unexpected("header at 0x0: image size " + hex(bytes.size()) + " is shorter than the " +
                               hex(fixedHeaderSize) + "-byte fixed header");
    ByteCursor c(bytes, 0, fixedHeaderSize, 0, "fixed header", "header: ");
    FieldReader in(c);
    FixedHeader header;
    fields(in, header);

    ProgramImage image;
    image.reserved = header.reserved;
    image.headerWords = header.words;
    image.entryImageOffset = header.entryImageOffset;
    image.word54 = header.word54;

    const std::uint32_t n = header.dllCommandCount;
    // Computed in 64 bits, so a large count cannot wrap past the size check.
    if (!fits(bytes.size(), headerField::dllArrays, std::uint64_t(n) * 8))
        return std::unexpected("header at " + hex(headerField::dllCommandCount) + ": DLL-command count " +
                               std::to_string(n) + " puts the name offset arrays past the image" +
                               sizeNote(bytes.size()));
    ByteCursor arrays(bytes, headerField::dllArrays, headerField::dllArrays + 8 * std::size_t(n), 0,
                      "DLL-command arrays", "header: ");
    image.dllCommands.resize(n);
    // Both loops read in this order because all n library offsets come before all n function
    // offsets.
    for (DllCommandEntry& command : image.dllCommands)
        command.libraryNameOffset = arrays.u32("DLL-command library name offset");
    for (DllCommandEntry& command : image.dllCommands)
        command.functionNameOffset = arrays.u32("DLL-command function name offset");

    // The library list starts right after the two arrays.
    auto libraries = readLibraries(bytes, headerField::dllArrays + 8 * std::size_t(n));
    if (!libraries) return std::unexpected(libraries.error());
    image.libraries = std::move(*libraries);

    auto sections = readChain(bytes, header.firstSectionHeader);
    if (!sections) return std::unexpected(sections.error());
    image.sections = std::move(*sections);

    // The direct header offsets must agree with the chain; the writer derives them from it.
    for (std::size_t i = 0; i < kindSectionNames.size(); ++i) {
        const std::string_view name = kindSectionNames[i];
        const std::uint32_t stored = header.kindSectionHeaders[i];
        const Section* section = image.findSection(name);
        // An absent section must be recorded as 0 in the header.
        const std::uint32_t expected = section != nullptr ? section->headerOffset : 0;
        if (stored != expected)
            return std::unexpected("header at " + hex(headerField::kindSectionHeaders + 4 * i) + ": " +
                                   std::string(name) + " section header offset " + hex(stored) +
                                   " does not match the chain (" +
                                   (section != nullptr ? hex(expected) : std::string("no such section")) + ")");
    }

    // This needs the chain, since it finds @reloc1 and the header of the section after it.
    if (auto trailing = readRelocTrailing(bytes, image); !trailing) return std::unexpected(trailing.error());
    return image;
}

} // namespace image
