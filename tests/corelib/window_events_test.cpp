/*
 * Tests how the window system delivers events for the main window layout. They cover button clicks
 * raising their bound code offsets, timer ticks that fell due while the event loop was blocked,
 * stopping or halting from inside a tick, when the message loop ends, and runtime errors reported
 * on stderr. The fixtures log each raised code offset in raised, and tests assign onRaise to act
 * from inside a handler. A timer is driven by writing its interval property through system.write,
 * and writing 0 is how the tests stop it.
 */
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "ui/code_offsets.h"
#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;
using std::chrono::steady_clock;
namespace m = ui::mainWindow;
namespace code = ui::codeOffset;
// The numeric id of the interval property, computed at compile time and passed to every timer
// write and read below.
constexpr std::uint32_t intervalProperty = runtime::number(runtime::interval);

// Each of the six main-window buttons must raise exactly its own handler offset. The static_assert
// pins the first handler at offset zero, so that offset must still count as a handler.
TEST_F(MainWindowTest, clickRaisesTheBoundHandlerEvenAtOffsetZero) {
    const std::pair<runtime::ControlRef, std::uint32_t> buttons[] = {
        {m::按钮1, code::gameClockReset}, {m::按钮2, code::gameClockToggle},    {m::按钮3, code::shotClockToggle},
        {m::按钮4, code::shotClockReset}, {m::按钮5, code::transmissionButton}, {m::按钮6, code::settingsButton}};
    static_assert(code::gameClockReset == 0);
    for (const auto& [button, handler] : buttons) {
        // Cleared for each button, so the comparison sees only the events from that one click.
        raised.clear();
        QTest::mouseClick(widget(button), Qt::LeftButton);
        EXPECT_EQ(raised, std::vector<std::uint32_t>{handler});
    }
}

// ticks() counts how many game-clock tick handlers have been raised so far. setInterval() writes
// 时钟1's interval and returns whether the write was accepted.
class TimerTest : public MainWindowTest {
protected:
    int ticks() const { return static_cast<int>(std::ranges::count(raised, code::gameClockTick)); }
    bool setInterval(std::int32_t ms) { return system.write(m::id, m::时钟1.unitId, intervalProperty, ms); }
};

// With a 10 ms interval and the loop blocked for 100 ms, about ten ticks are owed. The loop polls
// every 2 ms for up to 5 s. For example, 150 ms after the start it counts as caught up once at
// least 13 ticks have arrived, since 15 are due and two may lag.
TEST_F(TimerTest, ticksOwedWhileTheLoopWasBlockedAreAllDelivered) {
    constexpr int interval = 10;
    const auto beforeStart = steady_clock::now();
    ASSERT_TRUE(setInterval(interval));
    const auto afterStart = steady_clock::now();
    std::this_thread::sleep_for(100ms); // the event loop is blocked: about ten ticks fall due

    // A timer that merges late ticks lags the grid by the nine it dropped, for good; one that
    // delivers them catches up within a few passes. Noise only delays, so allow a slack of two
    // and look for the catch-up at any moment within a generous time.
    const auto giveUp = steady_clock::now() + 5s;
    bool caughtUp = false;
    while (!caughtUp && steady_clock::now() < giveUp) {
        QTest::qWait(2);
        const int delivered = ticks();
        // Measured from afterStart, the latest moment the timer could have started, so it never
        // overstates what is due. Integer division truncates, so 109 ms gives 10.
        const auto dueAtLeast = (steady_clock::now() - afterStart) / std::chrono::milliseconds(interval);
        caughtUp = delivered >= 10 && delivered >= dueAtLeast - 2;
    }
    EXPECT_TRUE(caughtUp) << ticks() << " ticks after " << (steady_clock::now() - afterStart) / 1ms << " ms";
    // And never ahead of the grid.
    const int delivered = ticks();
    // Measured from beforeStart, the earliest moment the timer could have started, so the bound is
    // the most ticks that could possibly be due.
    EXPECT_LE(delivered, (steady_clock::now() - beforeStart) / std::chrono::milliseconds(interval));
    setInterval(0);
}

// The first tick stops the timer, so although about ten ticks are owed after the 50 ms block,
// exactly one may arrive. The 100 ms wait gives the loop time to deliver any that were wrongly
// kept.
TEST_F(TimerTest, stoppingFromATickDropsTheTicksStillOwed) {
    onRaise = [this](std::uint32_t handler) {
        if (handler == code::gameClockTick) setInterval(0);
    };
    ASSERT_TRUE(setInterval(5));
    std::this_thread::sleep_for(50ms); // several ticks owed
    QTest::qWait(100);
    EXPECT_EQ(ticks(), 1);
}

// Both timers tick every 5 ms, and the first game-clock tick calls halt. raisedAtHalt serves as
// both the once-only guard and the number of events seen when halt returned. Neither later clicks
// nor the ticks still owed may add to raised.
TEST_F(TimerTest, haltFromATickEndsEveryTimerAndClick) {
    std::size_t raisedAtHalt = 0;
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick && raisedAtHalt == 0) {
            system.halt();
            raisedAtHalt = raised.size();
        }
    };
    ASSERT_TRUE(setInterval(5));
    ASSERT_TRUE(system.write(m::id, m::时钟2.unitId, intervalProperty, 5));
    std::this_thread::sleep_for(50ms); // ticks owed on both timers
    QTest::qWait(100);
    ASSERT_NE(raisedAtHalt, 0u) << "the game clock never ticked";
    // These buttons all have handlers, so any click that got through would grow raised.
    for (const auto button : {m::按钮1, m::按钮2, m::按钮5}) QTest::mouseClick(widget(button), Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_EQ(raised.size(), raisedAtHalt) << "events reached the program after the halt";
    // Halt must also have left each timer's interval at 0, which is the stopped value.
    for (const auto timer : {m::时钟1, m::时钟2})
        EXPECT_EQ(system.read(m::id, timer.unitId, intervalProperty), PropertyValue{0}) << "a timer still runs";
}

// The start window is closed from inside the loop. The 5 s watchdog both ends a loop that failed
// to stop on its own and records that it had to. Afterwards the widget lookup must find no window.
TEST_F(MainWindowTest, messageLoopEndsWhenTheStartWindowCloses) {
    QWidget* window = widgetFor(system, m::self.windowId, m::self.unitId);
    bool closedByWatchdog = false;
    // Using the window as the context object means Qt drops the call if the window is destroyed
    // before it fires.
    QTimer::singleShot(0, window, [window] { window->close(); });
    QTimer::singleShot(5000, [&] {
        closedByWatchdog = true;
        system.closeAll();
    });
    system.runMessageLoop();
    EXPECT_FALSE(closedByWatchdog);
    EXPECT_EQ(widgetFor(system, m::self.windowId, m::self.unitId), nullptr);
    system.runMessageLoop(); // nothing open any more: returns at once
}

// No window was loaded, so runMessageLoop must return without processing events, and the
// zero-delay single shot stays pending.
TEST(WindowSystemLoop, returnsAtOnceWithNoWindowOpen) {
    std::vector<image::Window> forms{ui::mainWindowLayout()};
    WindowSystem system(forms, {});
    bool loopRan = false;
    QTimer::singleShot(0, [&] { loopRan = true; });
    system.runMessageLoop();
    EXPECT_FALSE(loopRan);
    // The lambda captures loopRan by reference, so it must fire here, while loopRan still exists,
    // rather than during a later test.
    QCoreApplication::processEvents(); // drop the pending single-shot
}

// Two start windows are built from one layout, the second under another id. Closing the second at
// 0 ms must not end the loop. The 50 ms shot can only set the flag if the loop is still running,
// and it then closes the first window to end it.
TEST(WindowSystemLoop, anotherWindowClosingDoesNotEndIt) {
    std::vector<image::Window> forms{ui::mainWindowLayout()};
    image::Window second = forms.front();
    // The value only has to differ from forms[0].windowId.
    second.windowId = 0x5201da13;
    forms.push_back(second);
    WindowSystem system(forms, {});
    ASSERT_TRUE(system.loadStartWindow(forms[0].windowId));
    ASSERT_TRUE(system.loadStartWindow(second.windowId));
    QWidget* start = widgetFor(system, forms[0].windowId, m::self.unitId);
    QWidget* other = widgetFor(system, second.windowId, m::self.unitId);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, start);

    bool stillRunningAfterOtherClosed = false;
    QTimer::singleShot(0, other, [other] { other->close(); });
    QTimer::singleShot(50, [&] {
        stillRunningAfterOtherClosed = true;
        start->close();
    });
    QTimer::singleShot(5000, [&] { system.closeAll(); });
    system.runMessageLoop();
    EXPECT_TRUE(stillRunningAfterOtherClosed);
}

// A click delivered inside the loop calls closeAll from its handler. The 4 s limit lies below the
// 5 s watchdog, so the check tells apart a loop ended by the handler from one ended by the
// watchdog.
TEST_F(MainWindowTest, closeAllFromAClickHandlerEndsTheLoop) {
    onRaise = [this](std::uint32_t) { system.closeAll(); };
    QWidget* button = widget(m::按钮1);
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    QTimer::singleShot(5000, [&] { system.closeAll(); });
    const auto start = steady_clock::now();
    system.runMessageLoop();
    EXPECT_LT(steady_clock::now() - start, 4s) << "the loop ended only by the watchdog";
    // Exactly the click's handler is raised; closing the windows raises nothing more.
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockReset});
    EXPECT_EQ(widget(m::按钮1), nullptr);
    QCoreApplication::processEvents(); // run the deferred deletion
}

// The message on stderr must contain the error code, the routine in hex and the position.
TEST(WindowSystemErrors, runtimeErrorNamesCodeRoutineAndPosition) {
    ::testing::internal::CaptureStderr();
    WindowSystem::showRuntimeError(7, 0x1a2b, 42); // offscreen: no box, so this returns
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("runtime error 7"), std::string::npos) << out;
    EXPECT_NE(out.find("0x1a2b"), std::string::npos) << out;
    EXPECT_NE(out.find("42"), std::string::npos) << out;
}

} // namespace
} // namespace corelib
