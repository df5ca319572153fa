// The key rules behind the window system, over the in-memory toolkit: which key events click,
// which are kept from the controls, and the tooltips that name the keys.
#include "corelib/key_table.h"
#include "shared_window_fixture.h"
#include "ui/code_offsets.h"
#include "ui/key_actions.h"

namespace corelib {
namespace {

using namespace testing_support;
namespace m = ui::mainWindow;
namespace s = ui::settingsWindow;
namespace code = ui::codeOffset;

// Key numbers as the key rules number them; press() puts the same number into the chord and the
// physical key.
constexpr std::uint32_t keyF1 = 0x01000030;
constexpr std::uint32_t keyF2 = 0x01000031;
constexpr std::uint32_t keyF5 = 0x01000034;
constexpr std::uint32_t keyF9 = 0x01000038;

// Builds a press event; release() below reuses it and only clears the press flag.
KeyRouter::Event press(std::uint32_t key, std::uint32_t modifiers = 0, std::uint64_t time = 0) {
    KeyRouter::Event event;
    event.chord = {key, modifiers};
    event.physicalKey = key;
    event.time = time;
    return event;
}

// A release never carries modifiers; a chord's modifiers count only on the press.
KeyRouter::Event release(std::uint32_t key, std::uint64_t time = 0) {
    KeyRouter::Event event = press(key, 0, time);
    event.press = false;
    return event;
}

class KeysTest : public SharedWindowTest {
protected:
    // Each test starts with the main window open and the default key table resolved with no
    // overrides.
    void SetUp() override {
        ASSERT_TRUE(system.loadStartWindow(m::id));
        system.setKeyBindings(resolveKeyTable(ui::keyActions(), {}).bindings);
    }
    // Press and release on the main window; true when the control never got the press.
    bool tap(std::uint32_t key, std::uint32_t modifiers = 0) {
        // Only the press's answer is returned; the release is sent only so the key is not left
        // held for the next tap.
        const bool kept = native->key(handle(m::self), press(key, modifiers));
        native->key(handle(m::self), release(key));
        return kept;
    }
};

// One row per key: kept says whether the controls are denied the press, and raised lists the
// handlers one tap must raise, in order.
struct KeyCase {
    const char* name;
    std::uint32_t key;
    std::uint32_t modifiers;
    bool kept;
    std::vector<std::uint32_t> raised;
};

// Names the case in test listings instead of printing its fields.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyToButton : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyToButton, clicksItsButtonAndKeepsTheKeyFromTheControls) {
    const KeyCase& c = GetParam();
    // The third argument only asks whether the key would be kept, without acting on it. Nothing
    // may be raised afterwards, which is why the tap below still expects exactly c.raised.
    EXPECT_EQ(native->key(handle(m::self), press(c.key, c.modifiers), true), c.kept) << "asked before the press";
    EXPECT_TRUE(raised.empty()) << "asking clicks nothing";
    EXPECT_EQ(tap(c.key, c.modifiers), c.kept);
    EXPECT_EQ(raised, c.raised);
}

// Space and F2 both raise the same handler. Shift+F1 is a different chord from F1, so it is
// neither kept nor clicked.
INSTANTIATE_TEST_SUITE_P(Defaults, KeyToButton,
                         ::testing::Values(KeyCase{"F1", keyF1, 0, true, {code::gameClockReset}},
                                           KeyCase{"F2", keyF2, 0, true, {code::gameClockToggle}},
                                           KeyCase{"Space", 0x20, 0, true, {code::gameClockToggle}},
                                           KeyCase{"ShiftF1IsNotF1", keyF1, keyModifier::shift, false, {}},
                                           KeyCase{"UnboundLetter", 'A', 0, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeysTest, aDisabledButtonIsNotClickedButStillKeepsItsKey) {
    // The button is disabled in the toolkit's record directly, below the window system.
    native->controlAt(handle(m::按钮1)).enabled = false;
    EXPECT_TRUE(tap(keyF1));
    EXPECT_TRUE(raised.empty());
}

// Only the first press at time 10 clicks; the auto-repeats at 11 to 14 are kept but click nothing.
// Losing the keyboard clears the held state, so the press at 100 counts as new without a release.
TEST_F(KeysTest, aHeldKeyClicksOnceUntilTheKeyboardIsLost) {
    native->key(handle(m::self), press(keyF1, 0, 10));
    for (std::uint64_t t = 11; t < 15; ++t) {
        KeyRouter::Event repeat = press(keyF1, 0, t);
        repeat.autoRepeat = true;
        EXPECT_TRUE(native->key(handle(m::self), repeat));
    }
    EXPECT_EQ(raised.size(), 1u);
    native->deactivate(); // its release will never come
    native->key(handle(m::self), press(keyF1, 0, 100));
    EXPECT_EQ(raised.size(), 2u);
}

// The script runs inside the dialog's loop. Neither a tap on the main window nor F2 in the dialog
// raises anything. Destroying the dialog then ends its loop, so loadDialog returns.
TEST_F(KeysTest, noBoundKeyWorksWhileTheDialogIsUp) {
    native->script.push_back([&] {
        tap(keyF1);
        native->key(handle(s::self), press(keyF2));
        system.destroyWindow(s::id);
    });
    ASSERT_TRUE(system.loadDialog(s::id));
    EXPECT_TRUE(raised.empty());
    tap(keyF1);
    EXPECT_EQ(raised, std::vector<std::uint32_t>{code::gameClockReset}) << "works again once it has closed";
}

// No control of any window gets a bound key, but only its own window's key clicks.
TEST_F(KeysTest, aBoundKeyInAWindowThatIsNotOursIsKeptAndClicksNothing) {
    // A null handle stands for a window the system does not own.
    EXPECT_TRUE(native->key(nullptr, press(keyF1)));
    EXPECT_TRUE(raised.empty());
}

TEST_F(KeysTest, aKeyBoundToAControlThatIsNoButtonRaisesNothing) {
    // This replaces the whole binding set, mapping F9 and F2 to two controls that are not buttons,
    // so neither tap may raise a handler.
    system.setKeyBindings({{{keyF9, 0}, m::id, m::节分.unitId}, {{keyF2, 0}, m::id, m::时钟1.unitId}});
    tap(keyF9);
    tap(keyF2);
    EXPECT_TRUE(raised.empty());
}

// A bound button's tip joins its keys after the prefix; setKeyBindings replaces every binding, so
// the old tips are cleared and only the new key is named.
TEST_F(KeysTest, tooltipsNameTheKeysAndFollowARemap) {
    EXPECT_EQ(control(m::按钮1).toolTip, "快捷键：F1");
    EXPECT_EQ(control(m::按钮2).toolTip, "快捷键：F2、Space");
    EXPECT_EQ(control(m::按钮6).toolTip, "快捷键：F5");
    EXPECT_EQ(control(m::按钮5).toolTip, "") << "a button no key clicks";
    system.setKeyBindings({{{keyF9, keyModifier::control}, m::id, m::按钮5.unitId}});
    EXPECT_EQ(control(m::按钮1).toolTip, "");
    EXPECT_EQ(control(m::按钮5).toolTip, "快捷键：Ctrl+F9");
}

} // namespace
} // namespace corelib
