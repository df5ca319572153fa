// The window-layout reader over arbitrary bytes, both as a whole form section and as one unit
// record. What it accepts it promises to write back byte for byte, so any difference is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/finding.h"
#include "image/image_bytes.h"
#include "image/window_layout_reader.h"
#include "image/window_layout_writer.h"

using fuzzing::requireHolds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    if (auto windows = image::readWindowLayouts(bytes); windows) {
        const auto written = image::writeWindowLayouts(*windows);
        requireHolds(written.has_value(), "accepted layouts can be written");
        requireHolds(std::ranges::equal(*written, bytes), "accepted layouts are written back byte for byte");
    } else {
        requireHolds(!windows.error().empty(), "layout errors carry a message");
    }

    // A record is its size word and that many bytes; what follows is not the record's.
    if (auto record = image::readUnitRecord(bytes, 0x52000001, 0x40); record) {
        const std::size_t recordSize = 4 + std::size_t{image::imageBytes::loadU32(bytes, 0)};
        const auto written = image::writeUnitRecord(*record);
        requireHolds(written.has_value(), "an accepted record can be written");
        requireHolds(std::ranges::equal(*written, bytes.first(recordSize)),
                     "an accepted record is written back byte for byte");
    } else {
        requireHolds(!record.error().empty(), "record errors carry a message");
    }
    return 0;
}
