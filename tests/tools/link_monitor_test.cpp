/*
 * Table tests for the link monitor's liveness and frame rate, its one-line summary, and the board
 * texts with their unlit-segment patterns. Arrival times are given in milliseconds from a start
 * one hour past the clock's zero, so no arrival sits at a default time point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_texts.h"
#include "link_monitor.h"

namespace {

using namespace std::chrono_literals;
using scoreboard_sim::LinkMonitor;
using Ms = std::chrono::milliseconds;

struct LinkCase {
    const char* name;
    std::vector<int> arrivals; // ms after a start
    int now;                   // ms after the same start
    bool alive;
    double framesPerSecond;
};

class LinkState : public ::testing::TestWithParam<LinkCase> {};

// Each case feeds its arrivals in order, then asks for liveness and rate at the same moment `now`.
TEST_P(LinkState, aliveUntilHalfASecondOfSilence) {
    const LinkCase& c = GetParam();
    const auto start = LinkMonitor::Clock::time_point{} + 1h;
    LinkMonitor monitor;
    for (const int at : c.arrivals) monitor.frameArrived(start + Ms(at));
    EXPECT_EQ(monitor.alive(start + Ms(c.now)), c.alive);
    EXPECT_NEAR(monitor.framesPerSecond(start + Ms(c.now)), c.framesPerSecond, 0.01);
}

// every(100, 3, 50) gives 50, 150 and 250.
std::vector<int> every(int interval, int count, int from = 0) {
    std::vector<int> times;
    for (int i = 0; i < count; ++i) times.push_back(from + i * interval);
    return times;
}

// The 499 and 500 cases bracket the limit: the last arrival is at 2900, so 3399 is still alive and
// 3400 is not; a single frame is alive but has no rate yet.
INSTANTIATE_TEST_SUITE_P(Table, LinkState,
                         ::testing::Values(LinkCase{"nothingYet", {}, 1000, false, 0},
                                           LinkCase{"oneFrame", {0}, 100, true, 0},
                                           LinkCase{"tenPerSecond", every(100, 30), 2950, true, 10},
                                           LinkCase{"justUnderTheLimit", every(100, 30), 2900 + 499, true, 10},
                                           LinkCase{"atTheLimit", every(100, 30), 2900 + 500, false, 10},
                                           LinkCase{"onlyTheLastTwoSecondsCount",
                                                    [] {
                                                        // The fast frames end at 950 ms, so none of them is
                                                        // within two seconds of 3250, and the expected rate
                                                        // of 5 comes from the slow frames every 200 ms
                                                        // alone.
                                                        auto t = every(50, 20);           // 20/s for a second
                                                        auto slow = every(200, 11, 1200); // then 5/s
                                                        t.insert(t.end(), slow.begin(), slow.end());
                                                        return t;
                                                    }(),
                                                    3250, true, 5},
                                           LinkCase{"longSilenceForgetsTheRate", every(100, 30), 9000, false, 0}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The expected line follows from the five arrivals: four gaps over 0.45 s give 8.89 frames per
// second, the longest gap is 200 to 350 ms, and the skipped-byte count is just the argument.
TEST(LinkSummary, keepsTheLineTheSoakRunReads) {
    const auto start = LinkMonitor::Clock::time_point{} + 1h;
    LinkMonitor monitor;
    for (const int at : {0, 100, 200, 350, 450}) monitor.frameArrived(start + Ms(at));
    EXPECT_EQ(monitor.summary(7), "frames: 5 over 0.45 s, 8.89 frames/s, longest gap 150.0 ms, bytes skipped 7");
    // A monitor with no frames prints zeros in every field, with no division by its zero span.
    EXPECT_EQ(LinkMonitor().summary(0), "frames: 0 over 0.00 s, 0.00 frames/s, longest gap 0.0 ms, bytes skipped 0");
}

struct TextsCase {
    const char* name;
    scoreboard_sim::BoardState board;
    const char* game;
    const char* shot;
    const char* gameSegments;
    const char* shotSegments;
};

class BoardTexts : public ::testing::TestWithParam<TextsCase> {};

// Every character of a clock text becomes 8 in its unlit pattern, including the padding space, so
// " 0.9" lines up with "88.8".
TEST_P(BoardTexts, digitsAndTheirUnlitSegmentsLineUp) {
    const TextsCase& c = GetParam();
    EXPECT_EQ(scoreboard_sim::gameClockText(c.board), c.game);
    EXPECT_EQ(scoreboard_sim::shotClockText(c.board), c.shot);
    EXPECT_EQ(scoreboard_sim::unlitSegments(c.game), c.gameSegments);
    EXPECT_EQ(scoreboard_sim::unlitSegments(c.shot), c.shotSegments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoardTexts,
    ::testing::Values(TextsCase{"reset", {1, 10, 0, 14, 0}, "1:10.0", "14.0", "8:88.8", "88.8"},
                      TextsCase{"leadingZerosOfSeconds", {0, 5, 3, 0, 9}, "0:05.3", " 0.9", "8:88.8", "88.8"},
                      TextsCase{"twoDigitMinutes", {12, 0, 0, 24, 0}, "12:00.0", "24.0", "88:88.8", "88.8"},
                      TextsCase{"largestMinutes", {255, 59, 9, 99, 9}, "255:59.9", "99.9", "888:88.8", "88.8"}),
    [](const ::testing::TestParamInfo<TextsCase>& info) { return std::string(info.param.name); });

} // namespace
