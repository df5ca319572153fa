/*
 * Tests DeadlineSchedule, which counts the ticks owed on a fixed grid of the start time plus whole
 * multiples of the interval. dueTicks gives the number of grid points passed that have no matching
 * tickDelivered, so a late or blocked loop catches up one tick per delivery without moving the
 * grid. setInterval with a positive interval starts a new grid at the time of the call; zero or a
 * negative interval stops the schedule, and no owed ticks survive a stop.
 */
#include "corelib/deadline_schedule.h"

#include <gtest/gtest.h>

namespace corelib {
namespace {

using namespace std::chrono_literals;
using TimePoint = DeadlineSchedule::TimePoint;

// One thousand seconds after the clock's zero, so t0 - 1s is still a valid point.
const TimePoint t0 = TimePoint{} + 1000s;

// Delivers every owed tick at `now`, as the timer does one event-loop pass at a time.
int deliverAll(DeadlineSchedule& s, TimePoint now) {
    int delivered = 0;
    // Each delivery lowers the owed count by one, so the loop ends once the schedule has caught up
    // to now.
    while (s.dueTicks(now) > 0) {
        s.tickDelivered();
        ++delivered;
    }
    return delivered;
}

TEST(DeadlineSchedule, stoppedScheduleOwesNothing) {
    DeadlineSchedule s;
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.dueTicks(t0 + 1h), 0);
    // A zero interval does not start the schedule.
    s.start(t0, 0ms);
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.dueTicks(t0 + 1h), 0);
}

TEST(DeadlineSchedule, onTimeTicksFallOnTheGrid) {
    DeadlineSchedule s;
    s.start(t0, 100ms);
    EXPECT_EQ(s.nextDeadline(), t0 + 100ms);
    EXPECT_EQ(s.dueTicks(t0 + 99ms), 0);
    EXPECT_EQ(s.dueTicks(t0 + 100ms), 1);
    s.tickDelivered();
    EXPECT_EQ(s.dueTicks(t0 + 150ms), 0);
    EXPECT_EQ(s.nextDeadline(), t0 + 200ms);
    // A tick delivered a little late does not shift the next deadline.
    EXPECT_EQ(deliverAll(s, t0 + 230ms), 1);
    EXPECT_EQ(s.nextDeadline(), t0 + 300ms);
}

TEST(DeadlineSchedule, blockedLoopOwesEveryMissedTickAndKeepsTheGrid) {
    DeadlineSchedule s;
    s.start(t0, 100ms);
    const TimePoint late = t0 + 350ms;
    // By 350 ms the 100, 200 and 300 ms points have passed, so 3 ticks are owed.
    EXPECT_EQ(s.dueTicks(late), 3);
    s.tickDelivered();
    EXPECT_EQ(s.dueTicks(late), 2);
    EXPECT_EQ(deliverAll(s, late), 2);
    EXPECT_EQ(s.nextDeadline(), t0 + 400ms);
    EXPECT_EQ(s.dueTicks(t0 + 399ms), 0);
    EXPECT_EQ(s.dueTicks(t0 + 400ms), 1);
}

TEST(DeadlineSchedule, timeBeforeTheStartOwesNothing) {
    DeadlineSchedule s;
    s.start(t0, 100ms);
    // Time before the start gives 0, not a negative count.
    EXPECT_EQ(s.dueTicks(t0 - 1s), 0);
}

struct IntervalChange {
    const char* name;
    std::chrono::milliseconds first;
    std::chrono::milliseconds written; // at t0 + 250ms, two ticks delivered
    bool running;
    // The next deadline is ignored when the schedule is stopped.
    TimePoint nextDeadline; // meaningful when running
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntervalChange& c, std::ostream* os) { *os << c.name; }

class DeadlineScheduleRewrite : public ::testing::TestWithParam<IntervalChange> {};

TEST_P(DeadlineScheduleRewrite, appliesTheIntervalRule) {
    const IntervalChange& c = GetParam();
    DeadlineSchedule s;
    s.setInterval(t0, c.first);
    const TimePoint now = t0 + 250ms;
    deliverAll(s, now);
    s.setInterval(now, c.written);
    EXPECT_EQ(s.running(), c.running);
    if (c.running) {
        EXPECT_EQ(s.nextDeadline(), c.nextDeadline);
    } else {
        EXPECT_EQ(s.dueTicks(now + 1h), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadlineScheduleRewrite,
                         ::testing::Values(IntervalChange{"sameIntervalStartsNewGrid", 100ms, 100ms, true, t0 + 350ms},
                                           IntervalChange{"otherIntervalStartsNewGrid", 100ms, 40ms, true, t0 + 290ms},
                                           IntervalChange{"zeroStops", 100ms, 0ms, false, {}},
                                           IntervalChange{"negativeStops", 100ms, -5ms, false, {}},
                                           IntervalChange{"firstNonZeroStarts", 0ms, 100ms, true, t0 + 350ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeadlineSchedule, restartAfterStopForgetsOwedTicks) {
    DeadlineSchedule s;
    s.setInterval(t0, 100ms);
    s.setInterval(t0 + 50ms, 0ms);
    s.setInterval(t0 + 1000ms, 100ms);
    // The stop at 50 ms drops the first grid, and the restart at 1000 ms owes nothing until 1100
    // ms.
    EXPECT_EQ(s.dueTicks(t0 + 1099ms), 0);
    EXPECT_EQ(s.dueTicks(t0 + 1100ms), 1);
}

} // namespace
} // namespace corelib
