// How the line is doing: whether frames still come, how many a second, and the run's summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace scoreboard_sim {

class LinkMonitor {
public:
    using Clock = std::chrono::steady_clock;

    // A line that has sent nothing for this long shows "no signal".
    static constexpr std::chrono::milliseconds silenceLimit{500};

    void frameArrived(Clock::time_point at);

    bool alive(Clock::time_point now) const;
    // Over the last two seconds; 0 with fewer than two frames in them.
    double framesPerSecond(Clock::time_point now) const;

    std::uint64_t frames() const { return frames_; }
    // "frames: N over S s, R frames/s, longest gap G ms, bytes skipped K"
    std::string summary(std::uint64_t skippedBytes) const;

private:
    std::uint64_t frames_ = 0;
    Clock::time_point first_{}, last_{};
    double longestGapMs_ = 0;
    std::deque<Clock::time_point> recent_;
};

} // namespace scoreboard_sim
