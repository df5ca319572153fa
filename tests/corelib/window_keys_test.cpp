/*
 * Tests the keyboard bindings of the console windows. SetUp installs the bindings that
 * resolveKeyTable derives from ui::keyActions(). A bound key must click its button whatever widget
 * has the focus, and must never type into the port box; other keys behave as usual. A held key
 * clicks once, including when its repeats arrive unflagged. While loadDialog runs the settings
 * window, bound keys reach none of its controls. Button tooltips list the bound keys and follow
 * setKeyBindings.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "corelib/key_table.h"
#include "corelib/qt/key_events.h"
#include "ui/key_actions.h"
#include "ui/code_offsets.h"
#include "window_test_support.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;
namespace s = ui::settingsWindow;
namespace code = ui::codeOffset;

// Resolves ui::keyActions() with an empty second argument and keeps only the bindings.
std::vector<KeyBinding> defaultKeys() { return resolveKeyTable(ui::keyActions(), {}).bindings; }

class WindowKeysTest : public ConsoleWindowsTest {
protected:
    // The base SetUp loads the main window first, so every test starts from the default bindings
    // on an open window.
    void SetUp() override {
        ConsoleWindowsTest::SetUp();
        system.setKeyBindings(defaultKeys());
    }
    // qobject_cast yields nullptr if 编辑框1 is not a QLineEdit.
    QLineEdit* portBox() const { return qobject_cast<QLineEdit*>(widget(m::编辑框1)); }
};

// One parameter row. raised is the exact list of handler offsets the key must raise, where empty
// means nothing. name becomes the test-name suffix.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::uint32_t> raised;
};

// Each key is sent to the port box, to a button that is not its own, and to the window itself:
// whichever has the focus, the key clicks its button, and the box gets nothing typed.
class KeyToButton : public WindowKeysTest, public ::testing::WithParamInterface<KeyCase> {};

// The port box, a button other than the key's own, and the window itself each receive the key in
// turn. The port box must stay empty after each one, including for unbound keys.
TEST_P(KeyToButton, clicksItsButtonWhateverHasTheFocus) {
    const KeyCase& c = GetParam();
    // The static_cast is needed because a braced list deduces one element type, and portBox()
    // returns QLineEdit* while the others return QWidget*.
    for (QWidget* receiver :
         {static_cast<QWidget*>(portBox()), widget(m::按钮5), widgetFor(system, m::self.windowId, m::self.unitId)}) {
        raised.clear();
        QTest::keyClick(receiver, c.key, c.modifiers);
        EXPECT_EQ(raised, c.raised) << "sent to " << receiver->metaObject()->className();
        EXPECT_EQ(portBox()->text(), QString()) << "typed into the port box";
    }
}

// Space and F2 both toggle the game clock. Shift+F1 must not match the plain F1 binding, because
// the modifiers are part of the chord. F6 has no binding.
INSTANTIATE_TEST_SUITE_P(Defaults, KeyToButton,
                         ::testing::Values(KeyCase{"F1", Qt::Key_F1, Qt::NoModifier, {code::gameClockReset}},
                                           KeyCase{"F2", Qt::Key_F2, Qt::NoModifier, {code::gameClockToggle}},
                                           KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, {code::gameClockToggle}},
                                           KeyCase{"F3", Qt::Key_F3, Qt::NoModifier, {code::shotClockReset}},
                                           KeyCase{"F4", Qt::Key_F4, Qt::NoModifier, {code::shotClockToggle}},
                                           KeyCase{"ShiftF1IsNotF1", Qt::Key_F1, Qt::ShiftModifier, {}},
                                           KeyCase{"UnboundKey", Qt::Key_F6, Qt::NoModifier, {}}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Unbound keys type as usual: "12", then Backspace, then "3" leaves "13" and raises nothing.
TEST_F(WindowKeysTest, otherKeysStillReachThePortBox) {
    QTest::keyClicks(portBox(), "12");
    QTest::keyClick(portBox(), Qt::Key_Backspace);
    QTest::keyClick(portBox(), Qt::Key_3);
    EXPECT_EQ(portBox()->text(), QStringLiteral("13"));
    EXPECT_TRUE(raised.empty());
}

// One real press, three presses flagged as auto-repeat by the last constructor argument, then a
// release. Only one toggle may be raised, and none of the presses may type a space.
TEST_F(WindowKeysTest, aHeldKeyClicksOnce) {
    QTest::keyPress(portBox(), Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(portBox(), &repeat);
    }
    QTest::keyRelease(portBox(), Qt::Key_Space);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockToggle});
    EXPECT_EQ(portBox()->text(), QString());
}

// loadDialog returns only once the settings window closes, so the single shot runs inside the
// dialog's loop. raisedMeanwhile starts non-empty, so the check fails if the callback never ran.
TEST_F(WindowKeysTest, keysDoNothingWhileTheSettingsWindowIsUp) {
    std::vector<std::uint32_t> raisedMeanwhile{0xffffffff};
    QTimer::singleShot(0, [&] {
        raised.clear();
        QTest::keyClick(widget(m::按钮1), Qt::Key_F1);
        QTest::keyClick(widget(m::编辑框1), Qt::Key_Space);
        // F2 is sent to the settings window's own box.
        QTest::keyClick(widget(s::编辑框1), Qt::Key_F2); // not bound in the settings window
        raisedMeanwhile = raised;
        settingsWindow()->close();
    });
    // A stack QTimer stops when it is destroyed at the end of the test, unlike a free single shot.
    // Even so, it closes everything after 5 s if the dialog is left open.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] { system.closeAll(); });
    watchdog.start(5000);
    ASSERT_TRUE(system.loadDialog(s::id));
    EXPECT_EQ(raisedMeanwhile, std::vector<std::uint32_t>{});
    // Once the dialog has closed, F1 must click 按钮1 again.
    raised.clear();
    QTest::keyClick(widget(m::按钮1), Qt::Key_F1);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockReset}) << "keys did not come back after it closed";
}

// X repeats a held key as a release and a press that share one event time; when they reach the
// console in separate batches, neither is flagged as a repeat.
TEST_F(WindowKeysTest, aHeldKeyClicksOnceThoughItsRepeatsComeUnflagged) {
    // send builds a key event carrying the given scan code, native virtual key 0x20, no native
    // modifiers, the text " ", and an explicit timestamp.
    constexpr quint32 spaceScanCode = 65;
    const auto send = [&](QEvent::Type type, quint64 time) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, spaceScanCode, 0x20, 0, QStringLiteral(" "));
        event.setTimestamp(time);
        QApplication::sendEvent(portBox(), &event);
    };
    // The three release-and-press pairs each share a timestamp, which is how a repeat looks here.
    // The release at 1800 is followed by no press with the same time, so it is a real release.
    // Together they must give one toggle, and the press at 2500 must give a second.
    send(QEvent::KeyPress, 1000);
    for (const quint64 time : {1660, 1693, 1726}) {
        send(QEvent::KeyRelease, time);
        send(QEvent::KeyPress, time);
    }
    send(QEvent::KeyRelease, 1800);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockToggle});
    send(QEvent::KeyPress, 2500);
    send(QEvent::KeyRelease, 2580);
    EXPECT_EQ(raised, (std::vector<std::uint32_t>{code::gameClockToggle, code::gameClockToggle}))
        << "the next press after the key went up did not click";
    EXPECT_EQ(portBox()->text(), QString());
}

// Space pressed by habit in the settings window must not click its focused 确认, which would
// copy the boxes into both clocks; no bound key reaches any of its controls.
TEST_F(WindowKeysTest, boundKeysReachNoControlOfTheSettingsWindow) {
    // A snapshot taken after each key: what was raised, the five box texts, and whether the
    // settings window is still open and visible.
    struct Seen {
        std::vector<std::uint32_t> raised;
        std::vector<QString> boxes;
        bool stillOpen = false;
    };
    std::vector<Seen> seen;
    std::vector<QString> boxesBefore;
    // Reads the texts of the settings window's five edit boxes, in a fixed order so snapshots
    // compare element by element.
    const auto boxes = [&] {
        std::vector<QString> texts;
        for (const auto box : {s::编辑框1, s::编辑框2, s::编辑框3, s::编辑框4, s::编辑框5})
            texts.push_back(qobject_cast<QLineEdit*>(widget(box))->text());
        return texts;
    };
    bool mouseConfirmed = false;
    QTimer::singleShot(0, [&] {
        boxesBefore = boxes();
        // Three controls times six keys gives the 18 snapshots checked below. The index i%6 picks
        // the key and i/6 picks the control.
        for (const auto control : {s::按钮1, s::编辑框1, s::调节器1}) {
            widget(control)->setFocus();
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) {
                raised.clear();
                // The key goes to whatever widget holds the focus, falling back to the control
                // itself when no widget does.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget(control), key);
                seen.push_back({raised, boxes(), settingsWindow() != nullptr && settingsWindow()->isVisible()});
            }
        }
        // The mouse still confirms.
        raised.clear();
        // A mouse click on 按钮1 must still raise confirmSettings, so blocking keys must not disable
        // the button.
        QTest::mouseClick(widget(s::按钮1), Qt::LeftButton);
        mouseConfirmed = raised == std::vector<std::uint32_t>{code::confirmSettings};
        // The lookup is checked before closing, so the dialog loop ends whether or not the window
        // is still there.
        if (settingsWindow()) settingsWindow()->close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] { system.closeAll(); });
    watchdog.start(5000);
    ASSERT_TRUE(system.loadDialog(s::id));
    ASSERT_EQ(seen.size(), 18u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].raised, std::vector<std::uint32_t>{}) << "key " << i % 6 << " to control " << i / 6;
        EXPECT_EQ(seen[i].boxes, boxesBefore) << "key " << i % 6 << " to control " << i / 6;
        EXPECT_TRUE(seen[i].stillOpen) << "key " << i % 6 << " to control " << i / 6;
    }
    EXPECT_TRUE(mouseConfirmed);
}

// A tooltip is "快捷键：" followed by the button's keys joined with 、 in binding order, and is empty
// for a button with no key. After the remap, 按钮1 shows Ctrl+R in native text, 按钮2 loses its
// tooltip, F1 raises nothing, and Ctrl+R raises exactly one reset.
TEST_F(WindowKeysTest, tooltipsNameTheKeysAndFollowARemap) {
    EXPECT_EQ(widget(m::按钮1)->toolTip(), QStringLiteral("快捷键：F1"));
    EXPECT_EQ(widget(m::按钮2)->toolTip(), QStringLiteral("快捷键：F2、Space"));
    EXPECT_EQ(widget(m::按钮6)->toolTip(), QStringLiteral("快捷键：F5"));
    EXPECT_EQ(widget(m::按钮5)->toolTip(), QString()) << "a button without a key";

    // setKeyBindings replaces the whole table, so this single binding is all that remains.
    system.setKeyBindings({{chordOf(QKeyCombination(Qt::ControlModifier, Qt::Key_R)), m::id, m::按钮1.unitId}});
    EXPECT_EQ(widget(m::按钮1)->toolTip(),
              QStringLiteral("快捷键：") +
                  QKeySequence(Qt::ControlModifier | Qt::Key_R).toString(QKeySequence::NativeText));
    EXPECT_EQ(widget(m::按钮2)->toolTip(), QString());
    raised.clear();
    QTest::keyClick(portBox(), Qt::Key_F1);
    QTest::keyClick(portBox(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockReset});
}

// F9 is bound to the timer 时钟1 and F10 to the literal unit id 0x12345678; neither key may raise
// anything.
TEST_F(WindowKeysTest, aKeyBoundToAControlThatIsNoButtonRaisesNothing) {
    system.setKeyBindings({{chordOf(QKeyCombination(Qt::Key_F9)), m::id, m::时钟1.unitId},
                           {chordOf(QKeyCombination(Qt::Key_F10)), m::id, 0x12345678}});
    QTest::keyClick(portBox(), Qt::Key_F9);
    QTest::keyClick(portBox(), Qt::Key_F10);
    EXPECT_TRUE(raised.empty());
}

} // namespace
} // namespace corelib
