#include "image/program_image_writer.h"

#include "image/image_bytes.h"


namespace image {

using imageBytes::appendU32;
using imageBytes::hex;

namespace {

std::uint64_t libraryListSize(const ProgramImage& image)
{
    std::uint64_t size = 1; // the closing empty record
    for (const Library& library : image.libraries)
        size += library.name.size() + library.identifier.size() + library.major.size() + library.minor.size() +
                library.description.size() + 4 + 1;
    return size;
}

std::expected<void, std::string> checkWritable(const ProgramImage& image)
{
    if (image.sections.empty())
        return std::unexpected(std::string("the image has no sections; the chain needs at least one"));
    for (std::size_t i = 0; i < image.libraries.size(); ++i) {
        const Library& library = image.libraries[i];
        for (const std::string* field :
             {&library.name, &library.identifier, &library.major, &library.minor, &library.description})
            if (field->find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
                return std::unexpected("library " + std::to_string(i + 1) + ": a field holds CR or NUL, "
                                       "which would split its record");
    }
    for (const Section& section : image.sections) {
        if (section.name.size() >= sectionNameSize || section.name.find('\0') != std::string::npos)
            return std::unexpected("section '" + section.name + "': name must be at most 23 bytes without NUL");
        if (!section.hasStoredData && (!section.data.empty() || !section.trailing.empty()))
            return std::unexpected("section '" + section.name + "': holds bytes but is marked without stored data");
    }
    return {};
}

void appendName(std::vector<std::uint8_t>& out, const std::string& name)
{
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), sectionNameSize - name.size(), 0);
}

} // namespace

std::expected<void, std::string> assignLayout(ProgramImage& image)
{
    std::uint64_t pos = fixedHeaderSize + 8 * std::uint64_t(image.dllCommands.size()) + libraryListSize(image);
    for (Section& section : image.sections) {
        // Offsets are 32-bit and 0xFFFFFFFF means "none", so everything must end below it.
        const std::uint64_t headerEnd = pos + sectionHeaderSize + 4 * std::uint64_t(section.fixups.size());
        const std::uint64_t end = headerEnd + section.data.size() + section.trailing.size();
        if (end >= noOffset)
            return std::unexpected("section '" + section.name + "' would end at " + hex(end) +
                                   ", past what 32-bit offsets can address");
        section.headerOffset = static_cast<std::uint32_t>(pos);
        section.dataOffset = section.hasStoredData ? static_cast<std::uint32_t>(headerEnd) : noOffset;
        pos = end;
    }
    return {};
}

std::expected<std::vector<std::uint8_t>, std::string> writeProgramImage(const ProgramImage& model)
{
    if (auto writable = checkWritable(model); !writable)
        return std::unexpected(writable.error());
    ProgramImage image = model;
    if (auto laidOut = assignLayout(image); !laidOut)
        return std::unexpected(laidOut.error());

    std::vector<std::uint8_t> out;
    out.insert(out.end(), image.reserved.begin(), image.reserved.end());
    appendU32(out, image.sections.front().headerOffset);
    for (std::uint32_t word : image.headerWords)
        appendU32(out, word);
    appendU32(out, static_cast<std::uint32_t>(image.dllCommands.size()));
    appendU32(out, image.entryImageOffset);
    for (std::string_view name : {"const", "form", "help", "code", "var"}) {
        const Section* section = image.findSection(name);
        appendU32(out, section != nullptr ? section->headerOffset : 0);
    }
    appendU32(out, image.word54);
    for (const DllCommandEntry& command : image.dllCommands)
        appendU32(out, command.libraryNameOffset);
    for (const DllCommandEntry& command : image.dllCommands)
        appendU32(out, command.functionNameOffset);

    for (const Library& library : image.libraries) {
        bool first = true;
        for (const std::string* field :
             {&library.name, &library.identifier, &library.major, &library.minor, &library.description}) {
            if (!first)
                out.push_back('\r');
            first = false;
            out.insert(out.end(), field->begin(), field->end());
        }
        out.push_back(0);
    }
    out.push_back(0);

    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Section& section = image.sections[i];
        const bool last = i + 1 == image.sections.size();
        appendU32(out, static_cast<std::uint32_t>(sectionHeaderSize + 4 * section.fixups.size()));
        appendU32(out, last ? noOffset : image.sections[i + 1].headerOffset);
        appendU32(out, section.flags);
        appendName(out, section.name);
        appendU32(out, section.loadedSize);
        appendU32(out, static_cast<std::uint32_t>(section.data.size()));
        appendU32(out, section.dataOffset);
        appendU32(out, static_cast<std::uint32_t>(section.fixups.size()));
        appendU32(out, section.reserved);
        for (std::uint32_t entry : section.fixups)
            appendU32(out, entry);
        out.insert(out.end(), section.data.begin(), section.data.end());
        out.insert(out.end(), section.trailing.begin(), section.trailing.end());
    }
    return out;
}

std::vector<std::uint8_t> relocBytes(const RelocGroups& groups)
{
    std::vector<std::uint8_t> out;
    for (const auto& group : groups.groups) {
        appendU32(out, static_cast<std::uint32_t>(group.size()));
        for (std::uint32_t place : group)
            appendU32(out, place);
    }
    return out;
}

Section makeRelocSection(const RelocGroups& groups, bool declareShort)
{
    Section section;
    section.name = std::string(relocSectionName);
    section.flags = 1;
    section.data = relocBytes(groups);
    if (declareShort) {
        // Four groups take at least 16 bytes, so there are always 4 to move past the declared end.
        section.trailing.assign(section.data.end() - 4, section.data.end());
        section.data.resize(section.data.size() - 4);
    }
    section.loadedSize = static_cast<std::uint32_t>(section.data.size());
    return section;
}

} // namespace image
