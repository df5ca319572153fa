// Loading the sections of a program image and binding them: the per-section fixup lists add base
// addresses, the @reloc1 groups let the runtime translate identifiers, DLL commands and type tags.
#pragma once

#include "image/program_image.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace image {

enum class FixupKind : std::uint8_t { serviceTable = 0, constData = 1, varData = 2, codeData = 3 };

// Bases are 32-bit addresses, so adding to them wraps modulo 2^32 on every host.
struct FixupBases {
    std::uint32_t serviceTable = 0, constData = 0, varData = 0, codeData = 0;
};

// Runtime translations for the places of groups 1, 2 and 4; an empty one leaves its places unchanged.
struct Translations {
    std::function<std::uint32_t(std::uint32_t)> identifier, dllCommand, typeTag;
};

// Loaded copies: each section's data resized to its loaded size, var zero-filled.
struct LoadedSections {
    std::map<std::string, std::vector<std::uint8_t>> data;
};

// A bound on the memory the loaded sections may take together; the console's own image needs about
// 23 KiB, and a forged loaded size must not make the loader allocate gigabytes.
inline constexpr std::uint64_t maxLoadedBytes = 16 * 1024 * 1024;

// Copies every section and checks that all fixups and reloc places can be applied to the copies.
std::expected<LoadedSections, std::string> loadSections(const ProgramImage& image, const RelocGroups& groups);

// Applies the section fixups in chain order, then the translations. Checks everything first, so on
// error the loaded sections are unchanged.
std::expected<void, std::string> applyFixups(const ProgramImage& image, const RelocGroups& groups,
                                             LoadedSections& loaded, const FixupBases& bases,
                                             const Translations& translations);

// For the inspector.
struct DecodedFixup {
    std::string section;
    std::size_t index = 0; // position in the section's list
    std::uint32_t offset = 0;
    FixupKind kind = FixupKind::serviceTable;
    std::uint32_t value = 0; // the loaded value before fixing up
};
struct RelocPlace {
    std::size_t group = 0; // 0-based: 0 identifiers, 1 DLL commands, 2 unused, 3 type tags
    std::uint32_t codeOffset = 0;
    std::uint32_t value = 0; // the loaded value before translation
};
struct FixupListing {
    std::vector<DecodedFixup> fixups;
    std::vector<RelocPlace> relocPlaces;
};
std::expected<FixupListing, std::string> listFixups(const ProgramImage& image, const RelocGroups& groups);

} // namespace image
