/*
 * Drains the descriptor in 512-byte reads and passes each chunk to the decoder. Every frame
 * completed by a chunk is stamped in the monitor with that chunk's arrival time. Only the newest
 * decoded board is returned. A failed or zero read becomes an error only on a line that can end.
 */
#include "frame_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace scoreboard_sim {

FrameReader::FrameReader(int fd, bool printFrames, bool lineCanEnd)
    : fd_(fd), printFrames_(printFrames), lineCanEnd_(lineCanEnd) {}

std::expected<std::optional<BoardState>, std::string> FrameReader::readAvailable() {
    std::optional<BoardState> latest;
    for (;;) {
        std::uint8_t buffer[512];
        const auto n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the line holds nothing more right now, which ends this call without an
        // error.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            // On a pseudo-terminal with no console attached, a zero or failed read is expected, so
            // the loop just stops.
            if (!lineCanEnd_) break;
            return std::unexpected(n == 0 ? std::string("the line hung up") : std::string(std::strerror(errno)));
        }
        const auto now = LinkMonitor::Clock::now();
        for (const auto& frame : decoder_.feed(buffer, static_cast<std::size_t>(n))) {
            monitor_.frameArrived(now);
            latest = decode(frame);
            if (printFrames_) std::printf("%s\n", latest->text().c_str());
        }
        // A short read is taken as the line being drained, so no further read is made.
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    if (printFrames_) std::fflush(stdout);
    return latest;
}

} // namespace scoreboard_sim
