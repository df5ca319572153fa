/*
 * Finds frames in a byte stream by sliding one byte at a time until nine bytes match the frame
 * pattern, then taking whole frames. Bytes left unconsumed wait in pending_ for the next feed.
 * decode maps a frame's bytes to the board's fields.
 */
#include "frame_decoder.h"

#include <algorithm>
#include <cstdio>

namespace scoreboard_sim {
namespace {
// Zero bytes at 0, 1 and 6 and the trailer AB CD at 7 and 8; bytes 2 to 5 carry the clocks.
bool isFrame(const std::uint8_t* b) { return b[0] == 0 && b[1] == 0 && b[6] == 0 && b[7] == 0xAB && b[8] == 0xCD; }
} // namespace

std::string BoardState::text() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d:%02d.%d %d.%d", minutes, seconds, tenths, shotSeconds, shotTenths);
    return buffer;
}

std::vector<std::array<std::uint8_t, 9>> FrameDecoder::feed(const std::uint8_t* bytes, std::size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    std::vector<std::array<std::uint8_t, 9>> frames;
    std::size_t at = 0;
    // A tail shorter than nine bytes stays pending, since the next feed may complete it.
    while (pending_.size() - at >= 9) {
        if (!isFrame(&pending_[at])) {
            ++at;
            ++skipped_;
            continue;
        }
        std::array<std::uint8_t, 9> frame;
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(at), 9, frame.begin());
        frames.push_back(frame);
        at += 9;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return frames;
}

// Byte 4 packs both tenths digits: 63 gives game tenths 3 and shot tenths 6.
BoardState decode(const std::array<std::uint8_t, 9>& f) { return {f[3], f[2], f[4] % 10, f[5], f[4] / 10}; }

} // namespace scoreboard_sim
