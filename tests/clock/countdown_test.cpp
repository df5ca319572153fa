/*
 * Drives the countdown handlers by clicks and timer ticks on the main window: 按钮2 toggles 时钟1 for
 * the game clock and 按钮3 toggles 时钟2 for the shot clock. Each tick takes one tenth off the
 * displayed fields and borrows from seconds and minutes when the lower field is the text "0". A
 * clock whose fields are all exactly "0" stops its own timer on the next tick and writes no field.
 * Texts such as "00" or "" do not count as zero, so they keep counting into negative values.
 * Parameterized cases give a start and the expected text, whole runs count ticks, and isZero is
 * tested directly.
 */
#include "clock_fixture.h"

#include "clock/clock_fields.h"
#include "support/case_names.h"

namespace clock_test {
namespace {

struct GameTick {
    const char* minutes;
    const char* seconds;
    const char* tenths;
    // Expected display in the fixture's minutes:seconds.tenths form, read back after one tick.
    const char* after;
};

class GameClockTick : public ClockFixture, public ::testing::WithParamInterface<GameTick> {};

TEST_P(GameClockTick, TakesOneTenthWithBorrows) {
    const auto& c = GetParam();
    setGame(c.minutes, c.seconds, c.tenths);
    rt.click(m::按钮2);
    // tick returns true only if the timer was running and a tick was delivered.
    ASSERT_TRUE(rt.tick(m::时钟1));
    EXPECT_EQ(game(), c.after);
    EXPECT_TRUE(gameRunning());
}

// "1","0","0" borrows through both fields to 0:59.9, while "1","0","5" needs no borrow and gives
// 1:0.4. "00" reads as zero but is not the text "0", so there is no borrow and the tenths fall to
// -1.
INSTANTIATE_TEST_SUITE_P(Cases, GameClockTick,
                         ::testing::Values(GameTick{"1", "0", "0", "0:59.9"}, GameTick{"1", "0", "5", "1:0.4"},
                                           GameTick{"0", "10", "0", "0:9.9"}, GameTick{"0", "0", "1", "0:0.0"},
                                           GameTick{"12", "30", "9", "12:30.8"}, GameTick{"300", "0", "0", "299:59.9"},
                                           // Non-canonical texts are not zero, so they count on.
                                           GameTick{"0", "0", "00", "0:0.-1"}, GameTick{"0", "0", "", "0:0.-1"}),
                         testing_support::namedBy([](const GameTick& c) {
                             using testing_support::identifier;
                             // Gives names such as from1_0_0, so each case shows its start values.
                             return "from" + identifier(c.minutes) + "_" + identifier(c.seconds) + "_" +
                                    identifier(c.tenths);
                         }));

struct ShotTick {
    const char* seconds;
    const char* tenths;
    const char* after;
};

class ShotClockTick : public ClockFixture, public ::testing::WithParamInterface<ShotTick> {};

TEST_P(ShotClockTick, TakesOneTenthWithBorrow) {
    const auto& c = GetParam();
    setShot(c.seconds, c.tenths);
    rt.click(m::按钮3);
    ASSERT_TRUE(rt.tick(m::时钟2));
    EXPECT_EQ(shot(), c.after);
    EXPECT_TRUE(shotRunning());
}

// "00","0" borrows because the tenths are "0", but the seconds "00" are not the text "0", so they
// drop to -1 and the result is -1.9.
INSTANTIATE_TEST_SUITE_P(Cases, ShotClockTick,
                         ::testing::Values(ShotTick{"10", "0", "9.9"}, ShotTick{"14", "0", "13.9"},
                                           ShotTick{"0", "1", "0.0"}, ShotTick{"24", "9", "24.8"},
                                           ShotTick{"00", "0", "-1.9"}),
                         testing_support::namedBy([](const ShotTick& c) {
                             return "from" + testing_support::identifier(c.seconds) + "_" +
                                    testing_support::identifier(c.tenths);
                         }));

// The first tick takes 0:0.1 down to 0:0.0 and keeps running; only the next tick sees all zeros
// and stops.
TEST_F(ClockFixture, GameClockStopsOnTheTickAfterZeroWithoutChangingAField) {
    setGame("0", "0", "1");
    rt.click(m::按钮2);
    ASSERT_TRUE(rt.tick(m::时钟1));
    EXPECT_EQ(game(), "0:0.0");
    EXPECT_TRUE(gameRunning());

    const int writes = gameWrites();
    ASSERT_TRUE(rt.tick(m::时钟1));
    EXPECT_FALSE(gameRunning());
    EXPECT_EQ(gameWrites(), writes);
    EXPECT_EQ(game(), "0:0.0");
    EXPECT_FALSE(rt.tick(m::时钟1)) << "a stopped timer must not tick";
}

// Start-up leaves every field at "0", so each first tick stops its clock without writing anything.
TEST_F(ClockFixture, StartingAtZeroStopsOnTheFirstTick) {
    rt.click(m::按钮2);
    rt.click(m::按钮3);
    ASSERT_TRUE(rt.tick(m::时钟1));
    ASSERT_TRUE(rt.tick(m::时钟2));
    EXPECT_FALSE(gameRunning());
    EXPECT_FALSE(shotRunning());
    EXPECT_EQ(gameWrites() + shotWrites(), 0);
}

// The shot clock stops at zero while the game clock keeps counting; the second half checks the
// same thing with the roles swapped.
TEST_F(ClockFixture, EachClockStopsOnlyItsOwnTimer) {
    setGame("1", "0", "0");
    setShot("0", "0");
    rt.click(m::按钮2);
    rt.click(m::按钮3);
    rt.tick(m::时钟2);
    rt.tick(m::时钟1);
    EXPECT_FALSE(shotRunning());
    EXPECT_TRUE(gameRunning());
    EXPECT_EQ(game(), "0:59.9");

    setGame("0", "0", "0");
    setShot("5", "0");
    rt.click(m::按钮3);
    rt.tick(m::时钟1);
    rt.tick(m::时钟2);
    EXPECT_FALSE(gameRunning());
    EXPECT_TRUE(shotRunning());
    EXPECT_EQ(shot(), "4.9");
}

TEST_F(ClockFixture, TicksNeverTouchTheOtherClock) {
    setGame("3", "2", "1");
    setShot("8", "0");
    rt.click(m::按钮2);
    rt.click(m::按钮3);
    rt.tick(m::时钟1);
    EXPECT_EQ(shotWrites(), 0);
    rt.tick(m::时钟2);
    EXPECT_EQ(game(), "3:2.0");
    EXPECT_EQ(shot(), "7.9");
}

// Whole runs: every borrow on the way, and the number of ticks is the time in tenths.
TEST_F(ClockFixture, FullRunsTakeOneTickPerTenth) {
    rt.click(m::按钮1);
    rt.click(m::按钮4);
    rt.click(m::按钮2);
    rt.click(m::按钮3);
    int gameTicks = 0, shotTicks = 0;
    while (rt.tick(m::时钟1)) ++gameTicks;
    while (rt.tick(m::时钟2)) ++shotTicks;
    // Reset puts the game clock at 1:10.0, which is 700 tenths, and the shot clock at 14.0, which
    // is 140 tenths; each run also needs one more tick to stop.
    EXPECT_EQ(gameTicks, 700 + 1);
    EXPECT_EQ(shotTicks, 140 + 1);
    EXPECT_EQ(game(), "0:0.0");
    EXPECT_EQ(shot(), "0.0");
}

TEST(ZeroTest, OnlyTheTextZeroIsZero) {
    EXPECT_TRUE(clocks::isZero("0"));
    for (const char* text : {"00", "", " 0", "0.0", "-0", "1"})
        EXPECT_FALSE(clocks::isZero(text)) << '"' << text << '"';
    // Null is not zero either.
    EXPECT_FALSE(clocks::isZero(nullptr));
}

} // namespace
} // namespace clock_test
