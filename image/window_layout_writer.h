// Writing the layout model as the form section's window-layout data. Sizes, counts and record
// offsets follow from the contents; everything else is written as the model holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "window_layout.h"

namespace image {

// The window table, then one block per window with its records back to back.
std::vector<std::uint8_t> writeWindowLayouts(const std::vector<Window>& windows);

// One unit record, its u32 size word first. Names, remarks and tags end at their first NUL.
std::vector<std::uint8_t> writeUnitRecord(const UnitRecord& unit);

} // namespace image
