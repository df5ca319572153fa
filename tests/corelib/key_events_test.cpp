// The key notation read without Qt must mean what Qt's key events and portable key text mean, or
// a binding would never match the key the user pressed.
#include <QKeySequence>
#include <QString>
#include <gtest/gtest.h>

#include "corelib/key_names.h"
#include "corelib/qt/key_events.h"

namespace corelib {
namespace {

// Collects the named keys, F1 to F35 and the printable ASCII characters, then reads each under
// four modifier prefixes both with parseKey and with Qt's portable-text parser.
TEST(QtKeys, everyKeyNameIsQtsKey) {
    std::vector<std::string> names{"Space", "Esc",   "Tab",   "Backtab", "Backspace", "Return", "Enter", "Ins",
                                   "Del",   "Pause", "Print", "SysReq",  "Clear",     "Home",   "End",   "Left",
                                   "Up",    "Right", "Down",  "PgUp",    "PgDown",    "Menu",   "Help"};
    for (int n = 1; n <= 35; ++n) names.push_back("F" + std::to_string(n));
    // '!' to '~' is every printable ASCII character except the space, which is named "Space" in
    // the list above.
    for (char c = '!'; c <= '~'; ++c) names.emplace_back(1, c);
    for (const std::string& name : names) {
        // The prefixes are in mixed order, but the written-back text is compared with Qt's own
        // rendering of the same chord, not with the input, so the input's order never has to
        // match.
        for (const char* modifiers : {"", "Ctrl+", "Shift+Alt+", "Meta+Ctrl+Alt+Shift+"}) {
            const std::string text = modifiers + name;
            const auto ours = parseKey(text);
            ASSERT_TRUE(ours.has_value()) << text << ": " << ours.error();
            const QKeySequence qt = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
            ASSERT_EQ(qt.count(), 1) << text;
            // chordOf turns Qt's one key combination into a KeyChord, which must equal the chord
            // our parser read.
            EXPECT_EQ(*ours, chordOf(qt[0])) << text;
            // The reverse direction: our chord, turned into a Qt combination and written by Qt,
            // must give exactly keyText's string.
            EXPECT_EQ(keyText(*ours),
                      QKeySequence(combinationOf(*ours)).toString(QKeySequence::PortableText).toStdString())
                << text;
        }
    }
}

// Qt adds KeypadModifier to keypad keys; chordOf drops it, so a keypad 7 with Shift still matches
// a binding of Shift+7.
TEST(QtKeys, theKeypadIsNoModifierOfABinding) {
    EXPECT_EQ(chordOf(QKeyCombination(Qt::KeypadModifier | Qt::ShiftModifier, Qt::Key_7)),
              (KeyChord{'7', keyModifier::shift}));
}

} // namespace
} // namespace corelib
