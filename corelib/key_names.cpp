/*
 * Converts between the settings' key notation and KeyChord values. parseKey splits off leading
 * modifier words at each '+' and hands the remaining word to keyCodeOf. keyCodeOf tries a single
 * printable character, then the named-key table, then F1 to F35. keyText runs the other way,
 * writing modifiers in table order followed by a character, a function-key number, a table name or
 * a hex code. Both directions share namedKeys and modifierNames, so editing either table changes
 * reading and showing alike.
 */
#include "key_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/ascii_case.h"

namespace corelib {
namespace {

constexpr std::uint32_t special = 0x01000000; // the first key code that is no character

struct KeyName {
    std::string_view name;
    std::uint32_t key;
};

// The keys of a standard keyboard that have a name rather than a character; F1 to F35 follow.
constexpr std::array<KeyName, 26> namedKeys{{
    {"Space", 0x20},
    {"Esc", special + 0x00},
    {"Tab", special + 0x01},
    {"Backtab", special + 0x02},
    {"Backspace", special + 0x03},
    {"Return", special + 0x04},
    {"Enter", special + 0x05},
    {"Ins", special + 0x06},
    {"Del", special + 0x07},
    {"Pause", special + 0x08},
    {"Print", special + 0x09},
    {"SysReq", special + 0x0a},
    {"Clear", special + 0x0b},
    {"Home", special + 0x10},
    {"End", special + 0x11},
    {"Left", special + 0x12},
    {"Up", special + 0x13},
    {"Right", special + 0x14},
    {"Down", special + 0x15},
    {"PgUp", special + 0x16},
    {"PgDown", special + 0x17},
    {"Menu", special + 0x55},
    {"Help", special + 0x58},
    // Accepted for reading; shown by their short names above.
    {"Escape", special + 0x00},
    {"Insert", special + 0x06},
    {"Delete", special + 0x07},
}};

// Fn has the code functionKey1 + n - 1, so F12 is functionKey1 + 11.
constexpr std::uint32_t functionKey1 = special + 0x30;
constexpr int functionKeys = 35;

// The order of this array is the order in which keyText writes modifiers.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 4> modifierNames{{
    {"Meta", keyModifier::meta},
    {"Ctrl", keyModifier::control},
    {"Alt", keyModifier::alt},
    {"Shift", keyModifier::shift},
}};

using platform::equalsIgnoringAsciiCase;

std::optional<std::uint32_t> keyCodeOf(std::string_view name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        // Space and control characters are refused as single characters, as are bytes from 0x7f
        // up. Space is still reached through its name.
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
        // Lower-case letters fold to upper case, so "g" reads as 'G'; every other character keeps
        // its own code.
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    }
    for (const KeyName& known : namedKeys)
        if (equalsIgnoringAsciiCase(name, known.name)) return known.key;
    // A '0' right after the F is refused, so "F01" is not F1.
    if (name.size() >= 2 && platform::lowerAscii(name[0]) == 'f' && name[1] != '0') {
        int number = 0;
        for (const char c : name.substr(1)) {
            // Further digits are refused once the number exceeds functionKeys, which keeps it
            // bounded. "F36" still reads as 36 and then fails the range check below.
            if (c < '0' || c > '9' || number > functionKeys) return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= functionKeys) return functionKey1 + static_cast<std::uint32_t>(number - 1);
    }
    return std::nullopt;
}

} // namespace

std::expected<KeyChord, std::string> parseKey(std::string_view text) {
    KeyChord chord;
    std::string_view rest = text;
    // Every "+" but the last character ends a modifier, so "Ctrl++" is Ctrl with the "+" key.
    for (auto plus = rest.find('+'); plus != std::string_view::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
        // Text such as "+A" yields an empty word here, which matches no modifier and fails.
        const std::string_view word = rest.substr(0, plus);
        const auto modifier =
            std::ranges::find_if(modifierNames, [&](const auto& m) { return equalsIgnoringAsciiCase(word, m.first); });
        if (modifier == modifierNames.end()) return std::unexpected("\"" + std::string(word) + "\" is not a modifier");
        chord.modifiers |= modifier->second;
        rest.remove_prefix(plus + 1);
    }
    // This is checked after the loop, which finds nothing to split in an empty text.
    if (text.empty()) return std::unexpected("no key given");
    // "Ctrl+" ends the loop with rest "Ctrl+" and fails here, while a lone "+" passes and becomes
    // the '+' key. In "Ctrl++", the loop strips "Ctrl+" and leaves "+".
    if (rest.empty() || (rest.back() == '+' && rest.size() > 1)) return std::unexpected("no key after the modifiers");
    const auto key = keyCodeOf(rest);
    if (!key) return std::unexpected("\"" + std::string(rest) + "\" is not a key");
    chord.key = *key;
    return chord;
}

std::string keyText(KeyChord key) {
    std::string text;
    // Modifier bits outside the four named ones are not written.
    for (const auto& [name, bit] : modifierNames)
        if (key.modifiers & bit) (text += name) += '+';
    // Space (0x20) falls through to the table, so it is written by its name.
    if (key.key > 0x20 && key.key < 0x7f) return text += static_cast<char>(key.key);
    if (key.key >= functionKey1 && key.key < functionKey1 + functionKeys)
        return text += "F" + std::to_string(key.key - functionKey1 + 1);
    // Earlier table entries win, so a code with two names is shown by its first.
    for (const KeyName& known : namedKeys)
        if (known.key == key.key) return text += known.name;
    char code[16]; // a key this notation has no name for, should a window system report one
    // "0x" plus eight hex digits and the terminator fit in the 16 bytes.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(key.key));
    return text += code;
}

} // namespace corelib
