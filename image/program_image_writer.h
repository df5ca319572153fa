// Writing a program image: header, library list, then each section's header and data in model order.
#pragma once

#include "image/program_image.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace image {

// Fills every section's headerOffset and dataOffset with where writeProgramImage will put it.
// Fails when the image would not fit 32-bit offsets.
std::expected<void, std::string> assignLayout(ProgramImage& image);

// Recomputes 0x24, 0x38, 0x40-0x50 and the DLL-command arrays from the model; everything else is
// written as held. Fails on a model that cannot be stored (over-long name, CR or NUL in a library
// field, data on a section without stored data, ...).
std::expected<std::vector<std::uint8_t>, std::string> writeProgramImage(const ProgramImage& image);

// The groups as stored: per group a count, then the code offsets.
std::vector<std::uint8_t> relocBytes(const RelocGroups& groups);

// A @reloc1 section holding the groups. declareShort declares 4 bytes fewer than the groups take, as
// the console's image does; the last 4 bytes then go to Section::trailing and are still written.
Section makeRelocSection(const RelocGroups& groups, bool declareShort = true);

} // namespace image
