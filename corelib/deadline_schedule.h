// Tick arithmetic of a repeating timer on a fixed grid of absolute deadlines: start + k * interval.
// A late tick stays owed until it is delivered, so a blocked event loop never merges ticks.
#pragma once

#include <chrono>
#include <cstdint>

namespace corelib {

class DeadlineSchedule {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // Starts a new grid at `now`; an interval of zero (or less) stops the schedule.
    void start(TimePoint now, std::chrono::milliseconds interval);
    void stop();

    // Applies an interval written by the program: zero (or less) stops, any other value starts
    // a new grid at `now`, also when it is the interval already running, so a write restarts
    // the timer from that moment.
    void setInterval(TimePoint now, std::chrono::milliseconds interval);

    bool running() const { return interval_.count() > 0; }
    std::chrono::milliseconds interval() const { return interval_; }

    // Deadlines at or before `now` that have not been delivered yet.
    std::int64_t dueTicks(TimePoint now) const;
    // Marks the earliest owed deadline as delivered.
    void tickDelivered() { ++delivered_; }
    // The earliest deadline not delivered yet; meaningful only while running.
    TimePoint nextDeadline() const { return start_ + interval_ * (delivered_ + 1); }

private:
    TimePoint start_{};
    std::chrono::milliseconds interval_{0};
    std::int64_t delivered_ = 0;
};

} // namespace corelib
