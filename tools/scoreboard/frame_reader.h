// Takes what the line holds, finds the frames in it, prints each one unless told not to and
// keeps the line's timing.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "frame_decoder.h"
#include "link_monitor.h"

namespace scoreboard_sim {

class FrameReader {
public:
    // `lineCanEnd`: a failed read means the line is gone (a device); otherwise it only means no
    // console has the pseudo-terminal open right now.
    FrameReader(int fd, bool printFrames, bool lineCanEnd);

    // Reads until the line has nothing more now. The board as the last complete frame shows
    // it, if one came; an error once the line has gone away.
    std::expected<std::optional<BoardState>, std::string> readAvailable();

    const LinkMonitor& monitor() const { return monitor_; }
    std::string summary() const { return monitor_.summary(decoder_.skippedBytes()); }

private:
    int fd_;
    bool printFrames_;
    bool lineCanEnd_;
    FrameDecoder decoder_;
    LinkMonitor monitor_;
};

} // namespace scoreboard_sim
