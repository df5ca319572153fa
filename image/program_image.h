// The program image: header, library list, DLL-command table and the chain of sections.
// Pure data and parsing over byte spans; loading and fixing up lives in fixups.h.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace image {

inline constexpr std::size_t fixedHeaderSize = 0x58; // then 8 bytes per DLL command, then the libraries
inline constexpr std::size_t sectionHeaderSize = 56;
inline constexpr std::size_t sectionNameSize = 24;
inline constexpr std::uint32_t noOffset = 0xffffffff; // "none": last section's next header, var's data
inline constexpr std::size_t maxSections = 256;       // the chain bound; the console's image has six
inline constexpr std::string_view relocSectionName = "@reloc1";

struct Library {
    std::string name, identifier, major, minor, description; // bytes as stored (ASCII or GBK)
    friend bool operator==(const Library&, const Library&) = default;
};

struct DllCommandEntry {
    std::uint32_t libraryNameOffset = 0, functionNameOffset = 0; // offsets into the const section's data
    friend bool operator==(const DllCommandEntry&, const DllCommandEntry&) = default;
};

struct Section {
    std::string name{}; // up to 23 bytes, NUL-padded to 24 on disk
    std::uint32_t flags = 1;
    std::uint32_t loadedSize = 0;
    std::vector<std::uint8_t> data{};    // the declared stored bytes (empty for var)
    bool hasStoredData = true;           // false: data offset 0xFFFFFFFF and stored size 0
    std::vector<std::uint32_t> fixups{}; // raw entries, offset << 3 | kind
    std::uint32_t reserved = 0;          // header word at 52
    // Bytes present right after the declared data but not counted in the stored size. Only
    // @reloc1 has them: the writer declares it 4 bytes short, so its groups run past its end.
    std::vector<std::uint8_t> trailing{};
    // Where the section sits in an image; filled by the reader and by assignLayout, ignored by the writer.
    std::uint32_t headerOffset = 0, dataOffset = 0;
    friend bool operator==(const Section&, const Section&) = default;
};

// The four @reloc1 groups: code offsets of identifier, DLL-command, unused and type-tag places.
struct RelocGroups {
    std::array<std::vector<std::uint32_t>, 4> groups;
    friend bool operator==(const RelocGroups&, const RelocGroups&) = default;
};

struct DllCommandNames {
    std::string library, function;
    friend bool operator==(const DllCommandNames&, const DllCommandNames&) = default;
};

struct ProgramImage {
    std::array<std::uint8_t, 36> reserved{};
    std::array<std::uint32_t, 4> headerWords{}; // 0x28..0x34 as stored
    std::uint32_t entryImageOffset = 0;         // 0x3C
    std::uint32_t word54 = 0;                   // 0x54 as stored
    std::vector<DllCommandEntry> dllCommands;
    std::vector<Library> libraries;
    std::vector<Section> sections; // chain order

    // The first section of that name in chain order, or null.
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    // The entry routine as an offset into the code section's data; needs the offsets filled in.
    std::expected<std::uint32_t, std::string> entryCodeOffset() const;
    // The @reloc1 groups, read by their counts from the section's data and trailing bytes.
    std::expected<RelocGroups, std::string> relocGroups() const;
    // The library file and function name of every DLL command, looked up in the const data.
    std::expected<std::vector<DllCommandNames>, std::string> dllCommandNames() const;

    friend bool operator==(const ProgramImage&, const ProgramImage&) = default;
};

// Parses a whole image. Every error names the field and its byte offset.
std::expected<ProgramImage, std::string> readProgramImage(std::span<const std::uint8_t> bytes);

} // namespace image
