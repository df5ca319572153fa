// The simulator's frame decoder over a stream built from the input: frames with known fields
// between stretches of noise, fed in chunks of input-chosen sizes. The decoder must report exactly
// the frames placed in the stream, in order, and count the noise it skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_decoder.h"
#include "fuzz/finding.h"

using fuzzing::requireHolds;
using Frame = std::array<std::uint8_t, 9>;

namespace {

// Only a frame's last byte is CD; noise and fields never are, so no frame can hide in the noise.
std::uint8_t notFrameEnd(std::uint8_t b) { return b == 0xCD ? 0xCC : b; }

Frame frameOf(const std::uint8_t* fields) {
    return {
        0,    0,   notFrameEnd(fields[0]), notFrameEnd(fields[1]), notFrameEnd(fields[2]), notFrameEnd(fields[3]), 0,
        0xAB, 0xCD};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each step is a control byte: high bit set places a frame from the next four bytes, else
    // (low bits + 1) bytes of noise follow. The chunk sizes come from the control bytes too.
    std::vector<std::uint8_t> stream;
    std::vector<Frame> placed;
    std::vector<std::size_t> chunks;
    std::uint64_t noiseBeforeLastFrame = 0, trailingNoise = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        chunks.push_back(control % 23 + 1);
        if (control & 0x80) {
            if (size - at < 4) break;
            const Frame frame = frameOf(data + at);
            at += 4;
            stream.insert(stream.end(), frame.begin(), frame.end());
            placed.push_back(frame);
            noiseBeforeLastFrame += trailingNoise;
            trailingNoise = 0;
        } else {
            for (std::size_t n = (control & 0x0F) + 1u; n > 0 && at < size; --n) {
                stream.push_back(notFrameEnd(data[at++]));
                ++trailingNoise;
            }
        }
    }

    scoreboard_sim::FrameDecoder decoder;
    std::vector<Frame> found;
    std::size_t fed = 0;
    for (std::size_t i = 0; fed < stream.size(); ++i) {
        const std::size_t chunk =
            chunks.empty() ? stream.size() : std::min(chunks[i % chunks.size()], stream.size() - fed);
        const auto frames = decoder.feed(stream.data() + fed, chunk);
        found.insert(found.end(), frames.begin(), frames.end());
        fed += chunk;
    }
    requireHolds(found == placed, "the decoder reports exactly the frames in the stream, in order");
    // The last eight bytes of trailing noise could still start a frame and wait for more.
    const std::uint64_t skipped = noiseBeforeLastFrame + (trailingNoise > 8 ? trailingNoise - 8 : 0);
    requireHolds(decoder.skippedBytes() == skipped, "every noise byte before a frame counts as skipped");

    for (const Frame& frame : found) {
        const auto state = scoreboard_sim::decode(frame);
        requireHolds(state.seconds == frame[2] && state.minutes == frame[3] && state.shotSeconds == frame[5] &&
                         state.tenths * 1 + state.shotTenths * 10 == frame[4],
                     "decoded fields are the frame's bytes");
        requireHolds(!state.text().empty(), "every state has a text");
    }
    return 0;
}
