// Reading the window-layout data of the program image's form section into the layout model.
//
// Whatever the bytes, reading either gives the model or an error naming the field and its byte
// offset; it never reads outside the span. Data this reader accepts is written back byte for byte
// by writeWindowLayouts, which is why it also refuses layouts that writer cannot reproduce: gaps
// or overlaps between records, bytes after the last record or after the last window block.
//
// Property blocks are decoded by (type id, version). An empty block reads as std::monostate; a
// block of another version or kind, a block with bytes left after its last field and a block whose
// font block has a length other than 0 or 60 are kept whole as RawProperties. A field or length of
// a decoded kind that runs past the block's end is an error: that is how truncation shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "window_layout.h"

namespace image {

// Where each unit record's geometry (its left) lies in the data: [window][unit], as read.
using GeometryOffsets = std::vector<std::vector<std::size_t>>;

// The form section's data: the window table and one block per window. `geometryAt`, when given,
// receives where each unit's geometry was read, for messages about its values.
std::expected<std::vector<Window>, std::string> readWindowLayouts(std::span<const std::uint8_t> data,
                                                                  GeometryOffsets* geometryAt = nullptr);

// One unit record, its u32 size word first; bytes after the record's end are not read.
// baseOffset is where the record lies in the data it came from, for messages.
std::expected<UnitRecord, std::string> readUnitRecord(std::span<const std::uint8_t> record, std::uint32_t unitId,
                                                      std::size_t baseOffset = 0);

} // namespace image
