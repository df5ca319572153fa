// The settings' key notation read and written back, without a toolkit.
#include "corelib/key_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corelib {
namespace {

// One table row. An empty key means parseKey must refuse the text; then shown is a prefix of the
// error rather than the written-back text.
struct NameCase {
    const char* name;
    const char* text;
    std::optional<KeyChord> key; // none: refused
    const char* shown;           // keyText of the key; or the start of the error
};
// gtest prints the case's name in failures and test listings instead of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The code the F1 cases use. F2 is f1 + 1 and F35 is f1 + 34, so the codes of F1 to F35 are
// consecutive.
constexpr std::uint32_t f1 = 0x01000030;

class KeyNotation : public ::testing::TestWithParam<NameCase> {};

// Reads the text and checks either the refusal and its message, or the chord and how keyText
// writes it back.
TEST_P(KeyNotation, readsTheKeyAndShowsItAgain) {
    const NameCase& c = GetParam();
    const auto parsed = parseKey(c.text);
    if (!c.key) {
        // The streamed message is evaluated only when the assertion fails, that is when parsed
        // holds a chord, so keyText is never given an error; the assertion also stops the test
        // before error() would be read from a value.
        ASSERT_FALSE(parsed.has_value()) << keyText(*parsed);
        // rfind with position 0 finds the text only at the start, so the error has to begin with
        // shown; the rest of the message is left free.
        EXPECT_EQ(parsed.error().rfind(c.shown, 0), 0u) << parsed.error();
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, *c.key);
    EXPECT_EQ(keyText(*parsed), c.shown);
}

using namespace keyModifier;
// The cases bound the function keys at F1 and F35 and refuse F0, F36 and a leading zero. A
// lower-case letter reads as its upper-case key. Long names are written short, so "Escape" becomes
// "Esc". Modifiers are accepted in any order and case and written back as Meta+Ctrl+Alt+Shift. '+'
// works as a key both alone and after "Ctrl+". The non-ASCII case only requires the error to open
// with a quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyNotation,
    ::testing::Values(NameCase{"functionKey", "F2", KeyChord{f1 + 1, 0}, "F2"},
                      NameCase{"lastFunctionKey", "f35", KeyChord{f1 + 34, 0}, "F35"},
                      NameCase{"noFunctionKey36", "F36", std::nullopt, "\"F36\" is not a key"},
                      NameCase{"noFunctionKey0", "F0", std::nullopt, "\"F0\" is not a key"},
                      NameCase{"leadingZeroIsNoFunctionKey", "F02", std::nullopt, "\"F02\" is not a key"},
                      NameCase{"lowerCaseLetterIsItsKey", "g", KeyChord{'G', 0}, "G"},
                      NameCase{"digit", "7", KeyChord{'7', 0}, "7"},
                      NameCase{"space", "space", KeyChord{0x20, 0}, "Space"},
                      NameCase{"longNameShownShort", "Escape", KeyChord{0x01000000, 0}, "Esc"},
                      NameCase{"pageKey", "PgDown", KeyChord{0x01000017, 0}, "PgDown"},
                      NameCase{"modifiersInAnyOrderAndCase", "shift+CTRL+r", KeyChord{'R', control | shift},
                               "Ctrl+Shift+R"},
                      NameCase{"everyModifier", "Alt+Shift+Meta+Ctrl+F1", KeyChord{f1, meta | control | alt | shift},
                               "Meta+Ctrl+Alt+Shift+F1"},
                      NameCase{"plusKey", "+", KeyChord{'+', 0}, "+"},
                      NameCase{"plusKeyWithModifier", "Ctrl++", KeyChord{'+', control}, "Ctrl++"},
                      NameCase{"modifierAlone", "Ctrl", std::nullopt, "\"Ctrl\" is not a key"},
                      NameCase{"modifierWithoutKey", "Ctrl+", std::nullopt, "no key after the modifiers"},
                      NameCase{"unknownModifier", "Hyper+A", std::nullopt, "\"Hyper\" is not a modifier"},
                      NameCase{"unknownName", "Nowhere", std::nullopt, "\"Nowhere\" is not a key"},
                      NameCase{"notOneKey", "F2, Space", std::nullopt, "\"F2, Space\" is not a key"},
                      NameCase{"empty", "", std::nullopt, "no key given"},
                      NameCase{"nonAsciiCharacter", "\xC3\xA4", std::nullopt, "\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corelib
