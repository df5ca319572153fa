// Windows opening and closing, dialogs and their loops, and timers, over the in-memory toolkit.
#include <algorithm>

#include "runtime/properties.h"
#include "shared_window_fixture.h"
#include "ui/code_offsets.h"

namespace corelib {
namespace {

using namespace testing_support;
using std::chrono::milliseconds;
namespace m = ui::mainWindow;
namespace s = ui::settingsWindow;
namespace code = ui::codeOffset;
// The timer tests below write their interval through this same property number.
constexpr std::uint32_t text = runtime::number(runtime::Property::text);

class LifecycleTest : public SharedWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(m::id)); }
};

// Script entries run from inside the toolkit's loop. This one runs in the dialog's own loop, at
// depth 1, and requestClose ends that loop so loadDialog can return. The closing raises no
// handler.
TEST_F(LifecycleTest, dialogIsModalAndLoadReturnsOnlyOnceItHasClosed) {
    bool sawIt = false;
    native->script.push_back([&] {
        sawIt = handle(s::self) != nullptr && form(s::self).modal && native->loopDepth == 1;
        native->requestClose(handle(s::self));
    });
    EXPECT_TRUE(system.loadDialog(s::id));
    EXPECT_TRUE(sawIt);
    EXPECT_EQ(handle(s::self), nullptr);
    EXPECT_EQ(native->stalledLoops, 0);
    EXPECT_TRUE(raised.empty());
}

// If the "7" written during the first opening were kept, the second opening would read it back
// instead of "0". The toolkit keeps records of destroyed forms, so two openings plus the main
// window make three.
TEST_F(LifecycleTest, eachOpeningStartsFromTheLayout) {
    for (int opening = 0; opening < 2; ++opening) {
        std::optional<PropertyValue> before;
        native->script.push_back([&] {
            before = system.read(s::id, s::编辑框1.unitId, text);
            system.write(s::id, s::编辑框1.unitId, text, std::string("7"));
            native->requestClose(handle(s::self));
        });
        ASSERT_TRUE(system.loadDialog(s::id));
        EXPECT_EQ(before, PropertyValue{std::string("0")}) << "opening " << opening;
    }
    EXPECT_EQ(native->forms.size(), 3u) << "the main window and two dialogs";
}

// The confirm button's handler closes its own dialog: the form goes out of sight at once but is
// destroyed only once the handler has returned and the loop has run again.
TEST_F(LifecycleTest, aHandlerMayCloseItsOwnDialog) {
    // Starts true, so the check below also fails if the handler never ran.
    MemoryWindows::Form* dialog = nullptr;
    bool destroyedInHandler = true;
    onRaise = [&](std::uint32_t handler) {
        if (handler != code::confirmSettings) return;
        system.destroyWindow(s::id);
        destroyedInHandler = dialog->destroyed;
        EXPECT_TRUE(dialog->hidden);
    };
    native->script.push_back([&] {
        dialog = &form(s::self);
        native->click(handle(s::按钮1));
    });
    EXPECT_TRUE(system.loadDialog(s::id));
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::confirmSettings});
    EXPECT_FALSE(destroyedInHandler);
    // Running the loop again carries out the disposal posted by destroyWindow; only then is the
    // form gone.
    native->runDue();
    EXPECT_TRUE(dialog->destroyed);
}

// A second loadDialog on an open dialog returns false, while loadWindow only raises it. A raise
// count of 2 means once at opening and once on the repeat. A form count of 2 shows that nothing
// was rebuilt.
TEST_F(LifecycleTest, anOpenWindowIsRaisedNotRebuilt) {
    native->script.push_back([&] {
        EXPECT_FALSE(system.loadDialog(s::id)) << "open already";
        EXPECT_TRUE(system.loadWindow(s::id));
        EXPECT_EQ(form(s::self).raised, 2);
        system.destroyWindow(s::id);
    });
    EXPECT_TRUE(system.loadDialog(s::id));
    EXPECT_TRUE(system.loadWindow(m::id));
    EXPECT_TRUE(system.loadStartWindow(m::id));
    EXPECT_EQ(form(m::self).raised, 2);
    EXPECT_EQ(native->forms.size(), 2u);
}

// The first script entry clicks the settings button, whose handler opens the dialog in a nested
// loop. The second entry therefore runs at depth 2, where closing the start window must also take
// the dialog with it.
TEST_F(LifecycleTest, closingTheStartWindowUnderADialogEndsBothLoops) {
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::settingsButton) {
            EXPECT_TRUE(system.loadDialog(s::id));
        }
    };
    native->script.push_back([&] { native->click(handle(m::按钮6)); });
    native->script.push_back([&] {
        ASSERT_EQ(native->loopDepth, 2);
        native->requestClose(handle(m::self));
        EXPECT_EQ(handle(s::self), nullptr) << "the dialog closes with the start window";
    });
    system.runMessageLoop();
    EXPECT_EQ(native->stalledLoops, 0);
    EXPECT_EQ(handle(m::self), nullptr);
    for (const MemoryWindows::Form& f : native->forms) EXPECT_TRUE(f.destroyed);
}

TEST_F(LifecycleTest, closeStartWindowFromTheRuntimeEndsTheLoop) {
    native->script.push_back([&] { system.closeStartWindow(); });
    system.runMessageLoop();
    EXPECT_EQ(native->stalledLoops, 0);
    EXPECT_EQ(handle(m::self), nullptr);
    // With no window open the loop has nothing to wait for.
    system.runMessageLoop(); // nothing open: returns at once
    EXPECT_EQ(native->stalledLoops, 0);
}

TEST_F(LifecycleTest, closeAllFromAClickHandlerEndsTheLoop) {
    // Every handler, whatever it is, closes all windows, so the first click ends the loop.
    onRaise = [&](std::uint32_t) { system.closeAll(); };
    native->script.push_back([&] { native->click(handle(m::按钮1)); });
    system.runMessageLoop();
    EXPECT_EQ(native->stalledLoops, 0);
    EXPECT_EQ(handle(m::self), nullptr);
}

// Two copies of the main layout under different ids. Closing the second one must leave the loop
// running, which the next script entry proves by running at all; only closing the start window
// ends it.
TEST(SharedWindowLoop, anotherWindowClosingDoesNotEndIt) {
    std::vector<image::Window> forms{ui::mainWindowLayout(), ui::mainWindowLayout()};
    // Any id not used by the first layout will do; it only has to differ.
    forms[1].windowId = 0x52010099;
    auto owned = std::make_unique<MemoryWindows>();
    auto* native = owned.get();
    WindowSystem system(forms, {}, std::move(owned));
    ASSERT_TRUE(system.loadStartWindow(forms[0].windowId));
    ASSERT_TRUE(system.loadWindow(forms[1].windowId));
    bool stillRunning = false;
    native->script.push_back([&] { native->requestClose(system.nativeHandleFor(forms[1].windowId, m::self.unitId)); });
    native->script.push_back([&] {
        stillRunning = true;
        system.closeStartWindow();
    });
    system.runMessageLoop();
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(native->stalledLoops, 0);
}

// A window destroyed while a dialog opened from its own button is up: the button is still on the
// stack beneath the dialog's loop, so the window lives on until that handler has returned.
TEST(SharedWindowDialogs, windowDestroyedUnderADialogOutlivesTheHandlerThatOpenedIt) {
    // The system is held through a pointer because the sink's lambda must reach it and is written
    // before the system exists. The third layout is a second main window whose settings button
    // opens the dialog.
    std::vector<image::Window> forms{ui::mainWindowLayout(), ui::settingsWindowLayout(), ui::mainWindowLayout()};
    constexpr std::uint32_t secondId = 0x52010099;
    forms[2].windowId = secondId;
    auto owned = std::make_unique<MemoryWindows>();
    MemoryWindows* native = owned.get();
    MemoryWindows::Form* second = nullptr;
    bool destroyedUnderTheDialog = true;
    std::unique_ptr<WindowSystem> system;
    system = std::make_unique<WindowSystem>(forms,
                                            EventSink{[&](std::uint32_t handler) {
                                                          if (handler == code::settingsButton)
                                                              system->loadDialog(s::id);
                                                      },
                                                      {}},
                                            std::move(owned));
    ASSERT_TRUE(system->loadStartWindow(m::id));
    ASSERT_TRUE(system->loadWindow(secondId));
    second = &MemoryWindows::formAt(system->nativeHandleFor(secondId, m::self.unitId));
    native->script.push_back([&] { system->destroyWindow(secondId); });
    native->script.push_back([&] {
        destroyedUnderTheDialog = second->destroyed; // the disposal posted meanwhile has run
        system->destroyWindow(s::id);
    });
    // The click opens the dialog from the second window's button. Inside the dialog's loop, the
    // first entry destroys that window and the second entry checks it is still not destroyed
    // before closing the dialog.
    native->click(system->nativeHandleFor(secondId, m::按钮6.unitId));
    EXPECT_FALSE(destroyedUnderTheDialog);
    EXPECT_TRUE(second->hidden);
    native->runDue();
    EXPECT_TRUE(second->destroyed);
    EXPECT_NE(system->nativeHandleFor(m::id, m::self.unitId), nullptr);
    EXPECT_EQ(native->stalledLoops, 0);
}

// Neither an id that is not open nor an id no layout has may touch the open main window.
TEST_F(LifecycleTest, destroyingAWindowThatIsNotOpenDoesNothing) {
    system.destroyWindow(s::id);
    system.destroyWindow(0x12345678);
    EXPECT_NE(handle(m::self), nullptr);
    EXPECT_FALSE(form(m::self).hidden);
}

class TimerTest : public LifecycleTest {
protected:
    // The interval goes to the main window's first timer; writing again restarts its grid.
    void start(std::int32_t interval) { ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, text, interval)); }
    // Counts only the first timer's ticks among everything raised.
    std::size_t ticks() const { return static_cast<std::size_t>(std::ranges::count(raised, code::gameClockTick)); }
};

// A loop blocked for three and a half intervals owes three ticks: each comes on a pass of its
// own, none merged, and no more come until the next deadline.
TEST_F(TimerTest, ticksOwedWhileTheLoopWasBlockedComeOnePerPass) {
    // With a 100 ms interval and 350 ms elapsed, ticks at 100, 200 and 300 are owed. Each pass
    // delivers one, and runDue delivers no more. Another 50 ms reaches the 400 deadline, which
    // makes the fourth tick.
    start(100);
    native->advance(milliseconds{350});
    for (std::size_t pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(native->runOnePass());
        EXPECT_EQ(ticks(), pass);
    }
    native->runDue();
    EXPECT_EQ(ticks(), 3u);
    native->advance(milliseconds{50});
    native->runDue();
    EXPECT_EQ(ticks(), 4u) << "the grid stays where it started";
}

// The rewrite at 60 ms moves the deadlines to 160, 260 and so on. At 120 no tick is due, and at
// 160 exactly one is.
TEST_F(TimerTest, aWriteStartsANewGridFromNow) {
    start(100);
    native->advance(milliseconds{60});
    start(100);
    native->advance(milliseconds{60});
    native->runDue();
    EXPECT_EQ(ticks(), 0u);
    native->advance(milliseconds{40});
    native->runDue();
    EXPECT_EQ(ticks(), 1u);
}

// After 500 ms five ticks are owed; the first writes a zero interval, and the other four are
// dropped.
TEST_F(TimerTest, stoppingFromATickDropsTheTicksStillOwed) {
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick) system.write(m::id, m::时钟1.unitId, text, std::int32_t{0});
    };
    start(100);
    native->advance(milliseconds{500});
    native->runDue();
    EXPECT_EQ(ticks(), 1u);
}

TEST_F(TimerTest, zeroIntervalNeverTicks) {
    start(0);
    native->advance(milliseconds{1000});
    native->runDue();
    EXPECT_EQ(ticks(), 0u);
}

// Both timers are owed three ticks each after 300 ms, but the first tick halts the system. No
// further tick from either timer and no click is raised after that.
TEST_F(TimerTest, haltFromATickEndsEveryTimerAndClick) {
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick) system.halt();
    };
    start(100);
    ASSERT_TRUE(system.write(m::id, m::时钟2.unitId, text, std::int32_t{100}));
    native->advance(milliseconds{300});
    native->runDue();
    native->click(handle(m::按钮1));
    EXPECT_EQ(raised.size(), 1u) << "one tick, then nothing";
}

// The tick's handler closes the timer's own window: the timer outlives its own tick and ticks
// no more.
TEST_F(TimerTest, aTickMayCloseItsOwnWindow) {
    // Three ticks are owed after 300 ms, but the first destroys the timer's window, so only one
    // arrives.
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick) system.destroyWindow(m::id);
    };
    start(100);
    native->advance(milliseconds{300});
    native->runDue();
    EXPECT_EQ(ticks(), 1u);
    EXPECT_TRUE(native->forms.front().destroyed);
}

// The 250 ms pass inside the dialog's loop makes the ticks at 100 and 200 due, and that loop
// delivers them before the next entry closes the dialog.
TEST_F(TimerTest, mainWindowTimersTickWhileTheDialogIsUp) {
    start(100);
    native->script.push_back([&] { native->advance(milliseconds{250}); });
    native->script.push_back([&] { system.destroyWindow(s::id); });
    ASSERT_TRUE(system.loadDialog(s::id));
    EXPECT_EQ(ticks(), 2u);
}

} // namespace
} // namespace corelib
