// The fixed header at the start of a program image and the header of each section, as stored.
// Each is described once; the reader, the writer and the offsets in messages all come from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "field_io.h"
#include "program_image.h"

namespace image {

struct FixedHeader {
    std::array<std::uint8_t, 36> reserved{};
    std::uint32_t firstSectionHeader = 0;
    std::array<std::uint32_t, 4> words{};
    std::uint32_t dllCommandCount = 0;
    std::uint32_t entryImageOffset = 0;
    std::array<std::uint32_t, 5> kindSectionHeaders{}; // in kindSectionNames order; 0 for none
    std::uint32_t word54 = 0;
};

// The sections the header also points at directly.
inline constexpr std::array<std::string_view, 5> kindSectionNames{"const", "form", "help", "code", "var"};

template <class Io, model<FixedHeader> H> constexpr void fields(Io& io, H& h) {
    io.bytes("reserved bytes", h.reserved);
    io.u32("first section header offset", h.firstSectionHeader);
    io.u32s("header words", h.words);
    io.u32("DLL-command count", h.dllCommandCount);
    io.u32("entry routine offset", h.entryImageOffset);
    io.u32s("section header offsets", h.kindSectionHeaders);
    io.u32("const section header word", h.word54); // written as held; equal to the const header offset
}

static_assert(storedSize<FixedHeader>() == fixedHeaderSize);

namespace headerField {
inline constexpr std::size_t firstSectionHeader = fieldOffset<FixedHeader>("first section header offset");
inline constexpr std::size_t dllCommandCount = fieldOffset<FixedHeader>("DLL-command count");
inline constexpr std::size_t entryRoutine = fieldOffset<FixedHeader>("entry routine offset");
inline constexpr std::size_t kindSectionHeaders = fieldOffset<FixedHeader>("section header offsets");
// The DLL-command name offset arrays follow the fixed header: library names, then function names.
inline constexpr std::size_t dllArrays = fixedHeaderSize;
} // namespace headerField

struct SectionHeader {
    std::uint32_t headerSize = 0;
    std::uint32_t nextHeader = 0;
    std::uint32_t flags = 0;
    std::array<std::uint8_t, sectionNameSize> name{}; // NUL-padded
    std::uint32_t loadedSize = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t fixupCount = 0;
    std::uint32_t reserved = 0;
};

template <class Io, model<SectionHeader> H> constexpr void fields(Io& io, H& h) {
    io.u32("header size", h.headerSize);
    io.u32("next header offset", h.nextHeader);
    io.u32("flags", h.flags);
    io.bytes("name", h.name);
    io.u32("loaded size", h.loadedSize);
    io.u32("stored size", h.storedSize);
    io.u32("data offset", h.dataOffset);
    io.u32("fixup count", h.fixupCount);
    io.u32("reserved word", h.reserved);
}

static_assert(storedSize<SectionHeader>() == sectionHeaderSize);

namespace sectionField {
inline constexpr std::size_t name = fieldOffset<SectionHeader>("name");
} // namespace sectionField

} // namespace image
