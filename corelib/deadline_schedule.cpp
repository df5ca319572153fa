/*
 * Keeps a repeating timer as a start point plus a count of delivered ticks. The number of owed
 * ticks follows from the elapsed time divided by the interval, minus those already delivered.
 */
#include "deadline_schedule.h"

namespace corelib {

void DeadlineSchedule::start(TimePoint now, std::chrono::milliseconds interval) {
    start_ = now;
    interval_ = interval.count() > 0 ? interval : std::chrono::milliseconds{0};
    delivered_ = 0;
}

void DeadlineSchedule::stop() { start({}, std::chrono::milliseconds{0}); }

void DeadlineSchedule::setInterval(TimePoint now, std::chrono::milliseconds interval) { start(now, interval); }

std::int64_t DeadlineSchedule::dueTicks(TimePoint now) const {
    if (!running() || now < start_) return 0;
    // With an interval of 100 ms, 350 ms passed and 1 tick delivered, 3 - 1 = 2 ticks are due.
    const std::int64_t passed = (now - start_) / interval_;
    return passed > delivered_ ? passed - delivered_ : 0;
}

} // namespace corelib
