/*
 * Checks the toggles and the resets: 按钮2 and 按钮3 set their own timer's interval to 100 or back to
 * 0. 按钮1 puts the game clock at 1:10.0 and 按钮4 puts the shot clock at 14.0. A reset leaves its
 * timer as it was and never writes the other clock's fields.
 */
#include "clock_fixture.h"

namespace clock_test {
namespace {

TEST_F(ClockFixture, ToggleStartsAndStopsAtOnce) {
    rt.click(m::按钮2);
    // One tick every 100 ms, one tenth per tick.
    EXPECT_EQ(rt.interval(m::时钟1), 100);
    rt.click(m::按钮2);
    EXPECT_EQ(rt.interval(m::时钟1), 0);
    EXPECT_EQ(rt.interval(m::时钟2), 0);

    rt.click(m::按钮3);
    EXPECT_EQ(rt.interval(m::时钟2), 100);
    EXPECT_EQ(rt.interval(m::时钟1), 0);
}

TEST_F(ClockFixture, DoubleToggleLeavesTheClockStoppedAndUnchanged) {
    setGame("2", "15", "3");
    rt.click(m::按钮2);
    rt.click(m::按钮2);
    EXPECT_FALSE(rt.tick(m::时钟1));
    EXPECT_EQ(game(), "2:15.3");
    EXPECT_EQ(gameWrites(), 0);
}

TEST_F(ClockFixture, CaptionsNeverChange) {
    const auto caption = rt.text(m::按钮2);
    rt.click(m::按钮2);
    EXPECT_EQ(rt.text(m::按钮2), caption);
    // The handler never writes the button's caption.
    EXPECT_EQ(rt.writeCount(m::按钮2), 0);
}

TEST_F(ClockFixture, GameResetWhileRunningCountsOnFromOneTen) {
    setGame("7", "45", "3");
    rt.click(m::按钮2);
    rt.click(m::按钮1);
    EXPECT_EQ(game(), "1:10.0");
    // Resetting does not stop a running clock; the next tick counts on from 1:10.0.
    EXPECT_TRUE(gameRunning());
    rt.tick(m::时钟1);
    EXPECT_EQ(game(), "1:9.9");
}

TEST_F(ClockFixture, ShotResetAfterStoppingAtZeroStaysStopped) {
    rt.click(m::按钮3);
    rt.tick(m::时钟2);
    ASSERT_FALSE(shotRunning());
    rt.click(m::按钮4);
    EXPECT_EQ(shot(), "14.0");
    EXPECT_FALSE(shotRunning());
    EXPECT_FALSE(rt.tick(m::时钟2));
}

TEST_F(ClockFixture, ResetsNeverTouchTheOtherClock) {
    setGame("5", "5", "5");
    setShot("3", "3");
    rt.click(m::按钮2);
    rt.click(m::按钮4);
    EXPECT_EQ(game(), "5:5.5");
    EXPECT_EQ(gameWrites(), 0);
    EXPECT_TRUE(gameRunning());
    EXPECT_FALSE(shotRunning());

    rt.click(m::按钮1);
    EXPECT_EQ(shot(), "14.0");
    // The two writes come from the 按钮4 reset of 进攻秒 and 进攻跑秒; the game reset adds none.
    EXPECT_EQ(shotWrites(), 2);
}

} // namespace
} // namespace clock_test
