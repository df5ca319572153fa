#include "image/program_image.h"

#include "image/image_bytes.h"

#include <cstring>
#include <set>
#include <utility>

namespace image {

using imageBytes::fits;
using imageBytes::hex;
using imageBytes::loadU32;

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t dllCountField = 0x38;
constexpr std::size_t dllArraysStart = fixedHeaderSize;

struct KindOffsetField {
    std::string_view sectionName;
    std::size_t field;
};
// The five sections the header also points at directly.
constexpr std::array<KindOffsetField, 5> kindOffsetFields{
    {{"const", 0x40}, {"form", 0x44}, {"help", 0x48}, {"code", 0x4c}, {"var", 0x50}}};

std::string sizeNote(std::size_t size)
{
    return " (size " + hex(size) + ")";
}

std::expected<std::vector<Library>, std::string> readLibraries(Bytes bytes, std::size_t start)
{
    std::vector<Library> libraries;
    std::size_t pos = start;
    for (;;) {
        const std::string where = "library record " + std::to_string(libraries.size() + 1) + " at " + hex(pos);
        if (pos >= bytes.size())
            return std::unexpected("library list at " + hex(start) + ": reaches the end of the image" +
                                   sizeNote(bytes.size()) + " without its closing empty record");
        const void* nul = std::memchr(bytes.data() + pos, 0, bytes.size() - pos);
        if (nul == nullptr)
            return std::unexpected(where + ": no terminating NUL before the end of the image" +
                                   sizeNote(bytes.size()));
        const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes.data());
        if (end == pos)
            return libraries;

        std::vector<std::string> fields(1);
        for (std::size_t i = pos; i < end; ++i) {
            if (bytes[i] == '\r')
                fields.emplace_back();
            else
                fields.back().push_back(static_cast<char>(bytes[i]));
        }
        if (fields.size() != 5)
            return std::unexpected(where + ": " + std::to_string(fields.size()) +
                                   " fields, expected 5 (name, identifier, major, minor, description)");
        libraries.push_back(Library{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                                    std::move(fields[3]), std::move(fields[4])});
        pos = end + 1;
    }
}

std::expected<Section, std::string> readSection(Bytes bytes, std::size_t at, std::uint32_t& next)
{
    const std::string where = "section header at " + hex(at);
    if (!fits(bytes.size(), at, sectionHeaderSize))
        return std::unexpected(where + ": the 56-byte header runs past the image" + sizeNote(bytes.size()));

    Section section;
    section.headerOffset = static_cast<std::uint32_t>(at);
    const std::uint32_t declaredHeaderSize = loadU32(bytes, at);
    next = loadU32(bytes, at + 4);
    section.flags = loadU32(bytes, at + 8);
    section.loadedSize = loadU32(bytes, at + 36);
    const std::uint32_t storedSize = loadU32(bytes, at + 40);
    const std::uint32_t dataOffset = loadU32(bytes, at + 44);
    const std::uint32_t fixupCount = loadU32(bytes, at + 48);
    section.reserved = loadU32(bytes, at + 52);

    // The name must be NUL-padded exactly, or writing it back would change the bytes.
    const std::uint8_t* name = bytes.data() + at + 12;
    const void* nul = std::memchr(name, 0, sectionNameSize);
    if (nul == nullptr)
        return std::unexpected(where + ": name at " + hex(at + 12) + " is not NUL-terminated within 24 bytes");
    const std::size_t nameLength = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - name);
    for (std::size_t i = nameLength; i < sectionNameSize; ++i)
        if (name[i] != 0)
            return std::unexpected(where + ": name padding at " + hex(at + 12 + i) + " is not zero");
    section.name.assign(reinterpret_cast<const char*>(name), nameLength);

    const std::uint64_t fixupBytes = std::uint64_t(fixupCount) * 4;
    if (!fits(bytes.size(), at + sectionHeaderSize, fixupBytes))
        return std::unexpected(where + ": fixup count " + hex(fixupCount) + " runs past the image" +
                               sizeNote(bytes.size()));
    if (declaredHeaderSize != sectionHeaderSize + fixupBytes)
        return std::unexpected(where + ": header size " + hex(declaredHeaderSize) + " is not 56 + 4 * fixup count " +
                               hex(fixupCount));
    section.fixups.reserve(fixupCount);
    for (std::size_t i = 0; i < fixupCount; ++i)
        section.fixups.push_back(loadU32(bytes, at + sectionHeaderSize + 4 * i));

    if (dataOffset == noOffset) {
        if (storedSize != 0)
            return std::unexpected(where + ": stored size " + hex(storedSize) +
                                   " given without stored data (data offset 0xffffffff)");
        section.hasStoredData = false;
        section.dataOffset = noOffset;
    } else {
        if (!fits(bytes.size(), dataOffset, storedSize))
            return std::unexpected(where + ": stored size " + hex(storedSize) + " at data offset " + hex(dataOffset) +
                                   " runs past the image" + sizeNote(bytes.size()));
        section.dataOffset = dataOffset;
        section.data.assign(bytes.begin() + dataOffset, bytes.begin() + dataOffset + storedSize);
    }
    return section;
}

std::expected<std::vector<Section>, std::string> readChain(Bytes bytes)
{
    std::vector<Section> sections;
    std::set<std::uint32_t> visited;
    std::uint32_t at = loadU32(bytes, 0x24);
    std::string pointer = "header at 0x24: first section header offset ";
    for (;;) {
        if (!fits(bytes.size(), at, sectionHeaderSize))
            return std::unexpected(pointer + hex(at) + " leaves the image" + sizeNote(bytes.size()));
        if (!visited.insert(at).second)
            return std::unexpected(pointer + hex(at) + " loops back to an earlier section");
        if (sections.size() == maxSections)
            return std::unexpected(pointer + hex(at) + " starts section " + std::to_string(maxSections + 1) +
                                   ", more than the chain may hold");
        std::uint32_t next = 0;
        auto section = readSection(bytes, at, next);
        if (!section)
            return std::unexpected(section.error());
        sections.push_back(std::move(*section));
        if (next == noOffset)
            return sections;
        pointer = "section header at " + hex(at) + ": next header offset ";
        at = next;
    }
}

// Keeps the @reloc1 bytes that its groups take past the declared end, so that writing gives them back.
std::expected<void, std::string> readRelocTrailing(Bytes bytes, ProgramImage& image)
{
    Section* reloc = image.findSection(relocSectionName);
    if (reloc == nullptr || !reloc->hasStoredData)
        return {};
    auto parsed = parseRelocGroups(bytes.subspan(reloc->dataOffset), reloc->dataOffset);
    if (!parsed)
        return std::unexpected(parsed.error());
    const std::size_t declaredEnd = std::size_t(reloc->dataOffset) + reloc->data.size();
    const std::size_t groupsEnd = std::size_t(reloc->dataOffset) + parsed->byteCount;
    if (groupsEnd <= declaredEnd)
        return {};

    const std::size_t next = reloc->headerOffset + 4;
    const std::uint32_t nextHeader = loadU32(bytes, next);
    if (nextHeader != noOffset && nextHeader >= declaredEnd && nextHeader < groupsEnd)
        return std::unexpected("section header at " + hex(reloc->headerOffset) + ": next header offset " +
                               hex(nextHeader) + " lies inside the @reloc1 groups, which end at " + hex(groupsEnd));
    reloc->trailing.assign(bytes.begin() + declaredEnd, bytes.begin() + groupsEnd);
    return {};
}

std::expected<std::string, std::string> constText(const Section& constSection, std::uint32_t offset,
                                                  const std::string& what)
{
    const auto& data = constSection.data;
    if (offset >= data.size())
        return std::unexpected(what + " " + hex(offset) + " is outside the const data (size " + hex(data.size()) + ")");
    const void* nul = std::memchr(data.data() + offset, 0, data.size() - offset);
    if (nul == nullptr)
        return std::unexpected(what + " " + hex(offset) + " has no NUL before the end of the const data");
    return std::string(reinterpret_cast<const char*>(data.data() + offset), static_cast<const char*>(nul));
}

} // namespace

const Section* ProgramImage::findSection(std::string_view name) const
{
    for (const Section& section : sections)
        if (section.name == name)
            return &section;
    return nullptr;
}

Section* ProgramImage::findSection(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::expected<std::uint32_t, std::string> ProgramImage::entryCodeOffset() const
{
    const Section* code = findSection("code");
    if (code == nullptr || !code->hasStoredData)
        return std::unexpected("header at 0x3c: entry routine offset " + hex(entryImageOffset) +
                               " but the image has no stored code section");
    if (entryImageOffset < code->dataOffset || entryImageOffset - code->dataOffset >= code->data.size())
        return std::unexpected("header at 0x3c: entry routine offset " + hex(entryImageOffset) +
                               " lies outside the code data at " + hex(code->dataOffset) + " (size " +
                               hex(code->data.size()) + ")");
    return entryImageOffset - code->dataOffset;
}

std::expected<RelocGroups, std::string> ProgramImage::relocGroups() const
{
    const Section* reloc = findSection(relocSectionName);
    if (reloc == nullptr)
        return std::unexpected("no @reloc1 section in the chain");
    std::vector<std::uint8_t> all = reloc->data;
    all.insert(all.end(), reloc->trailing.begin(), reloc->trailing.end());
    auto parsed = parseRelocGroups(all, reloc->hasStoredData ? reloc->dataOffset : 0);
    if (!parsed)
        return std::unexpected(parsed.error());
    return std::move(parsed->groups);
}

std::expected<std::vector<DllCommandNames>, std::string> ProgramImage::dllCommandNames() const
{
    std::vector<DllCommandNames> names;
    if (dllCommands.empty())
        return names;
    const Section* constSection = findSection("const");
    if (constSection == nullptr)
        return std::unexpected("DLL-command table: the image has no const section for its names");
    const std::size_t n = dllCommands.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto library = constText(*constSection, dllCommands[i].libraryNameOffset,
                                 "header at " + hex(dllArraysStart + 4 * i) + ": DLL command " + std::to_string(i) +
                                     " library name offset");
        if (!library)
            return std::unexpected(library.error());
        auto function = constText(*constSection, dllCommands[i].functionNameOffset,
                                  "header at " + hex(dllArraysStart + 4 * (n + i)) + ": DLL command " +
                                      std::to_string(i) + " function name offset");
        if (!function)
            return std::unexpected(function.error());
        names.push_back({std::move(*library), std::move(*function)});
    }
    return names;
}

std::expected<ParsedRelocGroups, std::string> parseRelocGroups(std::span<const std::uint8_t> bytes,
                                                               std::uint64_t base)
{
    ParsedRelocGroups parsed;
    std::size_t pos = 0;
    for (std::size_t g = 0; g < 4; ++g) {
        const std::string where = "@reloc1 group " + std::to_string(g + 1) + " at " + hex(base + pos);
        if (!fits(bytes.size(), pos, 4))
            return std::unexpected(where + ": count runs past the end" + " (" + hex(base + bytes.size()) + ")");
        const std::uint32_t count = loadU32(bytes, pos);
        pos += 4;
        if (!fits(bytes.size(), pos, std::uint64_t(count) * 4))
            return std::unexpected(where + ": count " + hex(count) + " runs past the end" + " (" +
                                   hex(base + bytes.size()) + ")");
        auto& group = parsed.groups.groups[g];
        group.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i, pos += 4)
            group.push_back(loadU32(bytes, pos));
    }
    parsed.byteCount = pos;
    return parsed;
}

std::expected<RelocGroups, std::string> readRelocGroups(const ProgramImage& image, std::span<const std::uint8_t> bytes)
{
    const Section* reloc = image.findSection(relocSectionName);
    if (reloc == nullptr)
        return std::unexpected("no @reloc1 section in the chain");
    if (!reloc->hasStoredData)
        return std::unexpected("section header at " + hex(reloc->headerOffset) +
                               ": @reloc1 has no stored data (data offset 0xffffffff)");
    if (reloc->dataOffset > bytes.size())
        return std::unexpected("section header at " + hex(reloc->headerOffset) + ": @reloc1 data offset " +
                               hex(reloc->dataOffset) + " lies past the image" + sizeNote(bytes.size()));
    auto parsed = parseRelocGroups(bytes.subspan(reloc->dataOffset), reloc->dataOffset);
    if (!parsed)
        return std::unexpected(parsed.error());
    return std::move(parsed->groups);
}

std::expected<ProgramImage, std::string> readProgramImage(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < fixedHeaderSize)
        return std::unexpected("header at 0x0: image size " + hex(bytes.size()) + " is shorter than the " +
                               hex(fixedHeaderSize) + "-byte fixed header");
    ProgramImage image;
    std::memcpy(image.reserved.data(), bytes.data(), image.reserved.size());
    for (std::size_t i = 0; i < image.headerWords.size(); ++i)
        image.headerWords[i] = loadU32(bytes, 0x28 + 4 * i);
    image.entryImageOffset = loadU32(bytes, 0x3c);
    image.word54 = loadU32(bytes, 0x54);

    const std::uint32_t n = loadU32(bytes, dllCountField);
    if (!fits(bytes.size(), dllArraysStart, std::uint64_t(n) * 8))
        return std::unexpected("header at 0x38: DLL-command count " + hex(n) +
                               " puts the name offset arrays past the image" + sizeNote(bytes.size()));
    image.dllCommands.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        image.dllCommands[i].libraryNameOffset = loadU32(bytes, dllArraysStart + 4 * i);
        image.dllCommands[i].functionNameOffset = loadU32(bytes, dllArraysStart + 4 * (std::size_t(n) + i));
    }

    auto libraries = readLibraries(bytes, dllArraysStart + 8 * std::size_t(n));
    if (!libraries)
        return std::unexpected(libraries.error());
    image.libraries = std::move(*libraries);

    auto sections = readChain(bytes);
    if (!sections)
        return std::unexpected(sections.error());
    image.sections = std::move(*sections);

    // The direct header offsets must agree with the chain; the writer derives them from it.
    for (const auto& [name, field] : kindOffsetFields) {
        const std::uint32_t stored = loadU32(bytes, field);
        const Section* section = image.findSection(name);
        const std::uint32_t expected = section != nullptr ? section->headerOffset : 0;
        if (stored != expected)
            return std::unexpected("header at " + hex(field) + ": " + std::string(name) + " section header offset " +
                                   hex(stored) + " does not match the chain (" +
                                   (section != nullptr ? hex(expected) : std::string("no such section")) + ")");
    }

    if (auto trailing = readRelocTrailing(bytes, image); !trailing)
        return std::unexpected(trailing.error());
    return image;
}

} // namespace image
