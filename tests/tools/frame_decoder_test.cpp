/*
 * Checks that the frame decoder reassembles frames split across uneven reads and counts the bytes
 * it discards before finding a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame_decoder.h"

namespace {

using scoreboard_sim::FrameDecoder;

TEST(FrameDecoder, FindsFramesAcrossReadsAndSkipsNoise) {
    // The twenty bytes arrive as five four-byte pieces, so the first frame, spanning bytes 2 to
    // 10, crosses three pieces.
    const std::vector<std::uint8_t> stream = {0x55, 0xAB,                                         // noise
                                              0,    0,    0x2D, 0x07, 0x3F, 0x0F, 0, 0xAB, 0xCD,  // 7:45.3 15.6
                                              0,    0,    0x0A, 0x01, 0x00, 0x18, 0, 0xAB, 0xCD}; // 1:10.0 24.0
    FrameDecoder decoder;
    std::vector<std::string> seen;
    // Fed in uneven pieces, as a serial line delivers them.
    for (std::size_t at = 0; at < stream.size(); at += 4)
        for (const auto& frame : decoder.feed(stream.data() + at, std::min<std::size_t>(4, stream.size() - at)))
            seen.push_back(scoreboard_sim::decode(frame).text());
    EXPECT_EQ(seen, (std::vector<std::string>{"7:45.3 15.6", "1:10.0 24.0"}));
    // Only the two leading bytes are discarded; neither frame loses any.
    EXPECT_EQ(decoder.skippedBytes(), 2u);
}

} // namespace
