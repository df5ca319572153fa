/*
 * Drives the settings window that 按钮6 opens. It has five boxes, each with a spinner that adds its
 * step to the box's whole value and then clamps the result, and 按钮1 copies the boxes into the main
 * window's clocks and closes the window. By the cases, boxes 2 to 5 stay within 0 to 59, 9, 24 and
 * 9; box 1 only has a floor of 0 and stops at 2147483648. Every opening starts all five boxes at
 * "0", and confirming leaves both timers as they were.
 */
#include "clock_fixture.h"
#include "support/case_names.h"

namespace clock_test {
namespace {

namespace s = ui::settingsWindow;

class TimeSetting : public ClockFixture {
protected:
    void open() { rt.click(m::按钮6); }
    std::string boxes() const {
        std::string all;
        // Each box is followed by a space, so five zeros read "0 0 0 0 0 ".
        for (auto box : {s::编辑框1, s::编辑框2, s::编辑框3, s::编辑框4, s::编辑框5}) all += rt.text(box) + " ";
        return all;
    }
};

struct SpinCase {
    runtime::ControlRef spinner;
    runtime::ControlRef box;
    const char* before;
    std::int32_t step;
    const char* after;
};

class Spin : public TimeSetting, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spin, AddsTheStepWholeThenClamps) {
    const auto& c = GetParam();
    open();
    rt.setText(c.box, c.before);
    rt.spin(c.spinner, c.step);
    EXPECT_EQ(rt.text(c.box), c.after);
}

// "57" plus 5 gives 62, which is clamped to 59; "3" minus 5 gives -2, which is clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spin,
    ::testing::Values(SpinCase{s::调节器1, s::编辑框1, "0", -1, "0"}, SpinCase{s::调节器2, s::编辑框2, "0", -1, "0"},
                      SpinCase{s::调节器3, s::编辑框3, "0", -1, "0"}, SpinCase{s::调节器4, s::编辑框4, "0", -1, "0"},
                      SpinCase{s::调节器5, s::编辑框5, "0", -1, "0"}, SpinCase{s::调节器2, s::编辑框2, "59", 1, "59"},
                      SpinCase{s::调节器3, s::编辑框3, "9", 1, "9"}, SpinCase{s::调节器4, s::编辑框4, "24", 1, "24"},
                      SpinCase{s::调节器5, s::编辑框5, "9", 1, "9"}, SpinCase{s::调节器2, s::编辑框2, "57", 5, "59"},
                      SpinCase{s::调节器2, s::编辑框2, "3", -5, "0"}, SpinCase{s::调节器4, s::编辑框4, "23", 1, "24"},
                      SpinCase{s::调节器1, s::编辑框1, "59", 1, "60"}, SpinCase{s::调节器1, s::编辑框1, "99", 1, "100"},
                      SpinCase{s::调节器1, s::编辑框1, "255", 1, "256"},
                      // At the top of a 32-bit value the box holds, never turning negative.
                      SpinCase{s::调节器1, s::编辑框1, "2147483647", 1, "2147483648"},
                      SpinCase{s::调节器1, s::编辑框1, "2147483648", 1, "2147483648"}),
    testing_support::namedBy([](const SpinCase& c) {
        // Finds the box's position to build names such as box2_57_plus5.
        const runtime::ControlRef boxes[] = {s::编辑框1, s::编辑框2, s::编辑框3, s::编辑框4, s::编辑框5};
        int box = 0;
        while (box < 5 && !(boxes[box] == c.box)) ++box;
        return "box" + std::to_string(box + 1) + "_" + testing_support::identifier(c.before) +
               (c.step < 0 ? "_minus" : "_plus") + std::to_string(c.step < 0 ? -c.step : c.step);
    }));

TEST_F(TimeSetting, TheSumIsWrittenBeforeTheClamp) {
    open();
    rt.setText(s::编辑框2, "57");
    rt.spin(s::调节器2, 5);
    // Two writes: first the raw sum 62, then the clamped 59.
    EXPECT_EQ(rt.writeCount(s::编辑框2), 2);
    EXPECT_EQ(rt.text(s::编辑框2), "59");
}

// The settings window's box starts at "0", so it reads 1 after one step; the main window's own
// 编辑框1 is left at "3".
TEST_F(TimeSetting, SpinnersWorkOnTheSettingsWindowsOwnBoxes) {
    rt.setText(m::编辑框1, "3");
    open();
    rt.spin(s::调节器1, 1);
    EXPECT_EQ(rt.text(s::编辑框1), "1");
    EXPECT_EQ(rt.text(m::编辑框1), "3");
}

TEST_F(TimeSetting, ConfirmingStraightAfterOpeningZeroesBothClocks) {
    setGame("7", "45", "3");
    setShot("15", "6");
    open();
    EXPECT_EQ(boxes(), "0 0 0 0 0 ");
    rt.click(s::按钮1);
    EXPECT_EQ(game(), "0:0.0");
    EXPECT_EQ(shot(), "0.0");
    EXPECT_FALSE(rt.isLoaded(s::id)) << "confirm closes the window";
}

TEST_F(TimeSetting, SpunValuesAreCopiedAsTheyStand) {
    open();
    for (int i = 0; i < 7; ++i) rt.spin(s::调节器1, 1);
    for (int i = 0; i < 45; ++i) rt.spin(s::调节器2, 1);
    for (int i = 0; i < 3; ++i) rt.spin(s::调节器3, 1);
    // Thirty steps stop at 24 because each step is clamped on its own.
    for (int i = 0; i < 30; ++i) rt.spin(s::调节器4, 1);
    for (int i = 0; i < 12; ++i) rt.spin(s::调节器5, 1);
    EXPECT_EQ(boxes(), "7 45 3 24 9 ");
    rt.click(s::按钮1);
    EXPECT_EQ(game(), "7:45.3");
    EXPECT_EQ(shot(), "24.9");
}

// One tick from 5:0.0, then confirming with only box 1 at 2 gives 2:0.0, and the next tick shows
// 1:59.9.
TEST_F(TimeSetting, ConfirmWhileRunningCountsOnFromTheNewTimeWithoutTouchingTimers) {
    setGame("5", "0", "0");
    rt.click(m::按钮2);
    rt.tick(m::时钟1);
    const int timerWrites = rt.writeCount(m::时钟1) + rt.writeCount(m::时钟2);
    open();
    rt.setText(s::编辑框1, "2");
    rt.click(s::按钮1);
    EXPECT_TRUE(gameRunning());
    EXPECT_FALSE(shotRunning());
    EXPECT_EQ(rt.writeCount(m::时钟1) + rt.writeCount(m::时钟2), timerWrites);
    rt.tick(m::时钟1);
    EXPECT_EQ(game(), "1:59.9");
}

TEST_F(TimeSetting, EveryOpeningStartsAtZero) {
    open();
    rt.spin(s::调节器2, 1);
    rt.click(s::按钮1);
    open();
    EXPECT_EQ(boxes(), "0 0 0 0 0 ");
}

} // namespace
} // namespace clock_test
