// Reads scoreboard frames out of a byte stream: nine bytes ending in 00 AB CD.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scoreboard_sim {

struct BoardState {
    int minutes, seconds, tenths, shotSeconds, shotTenths;
    std::string text() const; // "7:45.3 15.6"
};

class FrameDecoder {
public:
    // Feeds bytes; returns the frames completed by them.
    std::vector<std::array<std::uint8_t, 9>> feed(const std::uint8_t* bytes, std::size_t count);
    // Bytes dropped while looking for a frame boundary.
    std::uint64_t skippedBytes() const { return skipped_; }

private:
    std::vector<std::uint8_t> pending_;
    std::uint64_t skipped_ = 0;
};

BoardState decode(const std::array<std::uint8_t, 9>& frame);

} // namespace scoreboard_sim
