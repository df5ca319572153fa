// Writing the layout model as the form section's window-layout data. Sizes, counts and record
// offsets follow from the contents; everything else is written as the model holds it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "window_layout.h"

namespace image {

// The window table, then one block per window with its records back to back. Fails only on a
// model too large for the format's 32-bit length words.
std::expected<std::vector<std::uint8_t>, std::string> writeWindowLayouts(const std::vector<Window>& windows);

// One unit record, its u32 size word first. Names, remarks and tags end at their first NUL.
std::expected<std::vector<std::uint8_t>, std::string> writeUnitRecord(const UnitRecord& unit);

} // namespace image
