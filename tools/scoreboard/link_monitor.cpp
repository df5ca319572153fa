/*
 * Keeps whole-run totals for the summary: the count, the first and last arrival, and the longest
 * gap. It also keeps a deque of recent arrival times for the live rate. frameArrived must be
 * called in time order, since the deque is trimmed only from its front.
 */
#include "link_monitor.h"

#include <algorithm>
#include <cstdio>

namespace scoreboard_sim {
namespace {
constexpr std::chrono::seconds rateWindow{2};
}

void LinkMonitor::frameArrived(Clock::time_point at) {
    if (frames_ == 0)
        first_ = at;
    else
        longestGapMs_ = std::max(longestGapMs_, std::chrono::duration<double, std::milli>(at - last_).count());
    last_ = at;
    ++frames_;
    recent_.push_back(at);
    while (recent_.front() < at - rateWindow) recent_.pop_front();
}

bool LinkMonitor::alive(Clock::time_point now) const { return frames_ > 0 && now - last_ < silenceLimit; }

double LinkMonitor::framesPerSecond(Clock::time_point now) const {
    // The deque is trimmed only when frames arrive, so times older than two seconds before `now`
    // are skipped here.
    const auto from = std::ranges::find_if(recent_, [&](Clock::time_point t) { return t >= now - rateWindow; });
    const auto count = recent_.end() - from;
    if (count < 2) return 0;
    const double span = std::chrono::duration<double>(recent_.back() - *from).count();
    // The rate counts intervals, not frames: 11 frames spread over 1.0 s give 10 frames/s.
    return span > 0 ? static_cast<double>(count - 1) / span : 0;
}

std::string LinkMonitor::summary(std::uint64_t skippedBytes) const {
    // With fewer than two frames the span is 0, and the rate prints as 0.
    const double span = frames_ > 1 ? std::chrono::duration<double>(last_ - first_).count() : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "frames: %llu over %.2f s, %.2f frames/s, longest gap %.1f ms, bytes skipped %llu",
                  static_cast<unsigned long long>(frames_), span, span > 0 ? (frames_ - 1) / span : 0.0, longestGapMs_,
                  static_cast<unsigned long long>(skippedBytes));
    return line;
}

} // namespace scoreboard_sim
