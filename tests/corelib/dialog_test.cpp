#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "ui/code_offsets.h"
#include "window_test_support.h"
#include "runtime/properties.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace s = ui::settingsWindow;
namespace m = ui::mainWindow;
namespace code = ui::codeOffset;
constexpr std::uint32_t textProperty = runtime::number(runtime::Property::text);

// A dialog test must never hang: whatever it waits for, the watchdog closes everything.
class DialogTest : public ConsoleWindowsTest {
protected:
    void SetUp() override {
        ConsoleWindowsTest::SetUp();
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            watchdogFired = true;
            system.closeAll();
        });
        watchdog.start(5000);
    }
    void TearDown() override {
        onRaise = nullptr;                 // it may refer to the test's locals, and timers may still tick
        QCoreApplication::processEvents(); // run deferred deletions
    }

    // Runs `action` once the dialog's nested loop is running.
    static void whileOpen(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

    QTimer watchdog;
    bool watchdogFired = false;
};

TEST_F(DialogTest, loadReturnsOnlyOnceTheModalDialogHasClosedAndRaisesNothing) {
    bool wasOpenAndModal = false;
    bool closed = false;
    whileOpen([&] {
        QWidget* dialog = settingsWindow();
        ASSERT_NE(dialog, nullptr);
        wasOpenAndModal = dialog->isVisible() && dialog->windowModality() == Qt::ApplicationModal &&
                          QGuiApplication::modalWindow() == dialog->windowHandle();
        dialog->close(); // the title bar's close button comes down to this
        closed = true;
    });
    EXPECT_TRUE(system.loadDialog(s::id));
    EXPECT_TRUE(closed) << "returned before the dialog closed";
    EXPECT_TRUE(wasOpenAndModal);
    EXPECT_EQ(settingsWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(watchdogFired);
}

TEST_F(DialogTest, confirmHandlerMayDestroyItsOwnDialog) {
    QPointer<QWidget> dialog;
    QPointer<QWidget> button;
    bool buttonAliveInItsHandler = false;
    onRaise = [&](std::uint32_t handler) {
        if (handler != code::confirmSettings) return;
        system.destroyWindow(s::id);
        buttonAliveInItsHandler = !button.isNull(); // it is still busy raising this event
    };
    whileOpen([&] {
        dialog = settingsWindow();
        button = widget(s::按钮1);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_TRUE(system.loadDialog(s::id));
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::confirmSettings});
    EXPECT_TRUE(buttonAliveInItsHandler);
    EXPECT_EQ(settingsWindow(), nullptr);
    QCoreApplication::sendPostedEvents(); // the window system's disposal, then the deletion it asks for
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the destroyed dialog was never deleted";
}

TEST_F(DialogTest, mainWindowTimersTickWhileTheDialogIsOpen) {
    int ticks = 0;
    onRaise = [&](std::uint32_t handler) {
        if (handler == code::gameClockTick && ++ticks == 3) system.destroyWindow(s::id);
    };
    ASSERT_TRUE(system.write(m::id, m::时钟1.unitId, textProperty, std::int32_t{10}));
    EXPECT_TRUE(system.loadDialog(s::id));
    system.write(m::id, m::时钟1.unitId, textProperty, std::int32_t{0});
    EXPECT_FALSE(watchdogFired) << ticks << " ticks while the dialog was open";
    EXPECT_GE(ticks, 3);
}

// The settings button opens the dialog from its click handler; the program then closes the
// start window underneath it. Both go, and the program's loop ends.
TEST_F(DialogTest, closingTheStartWindowUnderADialogEndsTheLoop) {
    QPointer<QWidget> mainWindow = widgetFor(system, m::id, m::self.unitId);
    QPointer<QWidget> dialog;
    bool loadReturned = false;
    bool mainWindowAliveAfterLoad = false;
    onRaise = [&](std::uint32_t handler) {
        if (handler != code::settingsButton) return;
        whileOpen([&] {
            dialog = settingsWindow();
            mainWindow->close();
        });
        loadReturned = system.loadDialog(s::id);
        mainWindowAliveAfterLoad = !mainWindow.isNull();
    };
    QWidget* button = widget(m::按钮6);
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    system.runMessageLoop();
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(loadReturned);
    EXPECT_TRUE(mainWindowAliveAfterLoad) << "the main window was deleted under its own button's handler";
    EXPECT_EQ(settingsWindow(), nullptr);
    EXPECT_EQ(widgetFor(system, m::id, m::self.unitId), nullptr);
    QCoreApplication::sendPostedEvents(); // the window system's disposal, then the deletion it asks for
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mainWindow.isNull());
    EXPECT_TRUE(dialog.isNull());
}

// A window the program destroys while a dialog opened from that window's own button is still
// open: the button is still on the stack beneath the dialog's loop, so the window must outlive
// that loop and go only after the handler has returned.
TEST(WindowSystemDialogs, windowDestroyedUnderADialogOutlivesTheHandlerThatOpenedIt) {
    std::vector<image::Window> forms{ui::mainWindowLayout(), ui::settingsWindowLayout(), ui::mainWindowLayout()};
    constexpr std::uint32_t secondId = 0x52010099;
    forms[2].windowId = secondId;
    QPointer<QWidget> second;
    bool secondAliveAfterLoad = false;
    std::unique_ptr<WindowSystem> system;
    system = std::make_unique<WindowSystem>(
        forms, EventSink{[&](std::uint32_t handler) {
                             if (handler != code::settingsButton) return;
                             QTimer::singleShot(0, [&] { system->destroyWindow(secondId); });
                             // Let the dialog's loop run on well after that.
                             QTimer::singleShot(100, [&] { system->destroyWindow(s::id); });
                             system->loadDialog(s::id);
                             secondAliveAfterLoad = !second.isNull();
                         },
                         {}});
    ASSERT_TRUE(system->loadStartWindow(m::id));
    ASSERT_TRUE(system->loadWindow(secondId));
    second = widgetFor(*system, secondId, m::self.unitId);
    QTest::mouseClick(widgetFor(*system, secondId, m::按钮6.unitId), Qt::LeftButton);
    EXPECT_TRUE(secondAliveAfterLoad) << "deleted while its button was still raising the event";
    EXPECT_EQ(widgetFor(*system, secondId, m::self.unitId), nullptr);
    QCoreApplication::sendPostedEvents(); // the window system's disposal, then the deletion it asks for
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_NE(widgetFor(*system, m::id, m::self.unitId), nullptr);
}

} // namespace
} // namespace corelib
