// A key with its modifiers and the button it clicks, in numbers of their own so the key rules
// work the same behind every window-system backend; each backend maps its key events onto them.
#pragma once

#include <cstdint>

namespace corelib {

// Key codes: a printable key by its upper-case character (Space 0x20, "G" 0x47, "7" 0x37); any
// other key from 0x01000000 up (Escape 0x01000000, F1 0x01000030 and on). Modifiers are the bits
// below, an empty set being zero.
namespace keyModifier {
inline constexpr std::uint32_t shift = 0x02000000;
inline constexpr std::uint32_t control = 0x04000000;
inline constexpr std::uint32_t alt = 0x08000000;
inline constexpr std::uint32_t meta = 0x10000000;
inline constexpr std::uint32_t all = shift | control | alt | meta;
} // namespace keyModifier

struct KeyChord {
    std::uint32_t key = 0;
    std::uint32_t modifiers = 0;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// True for a key that types a character into an edit box when pressed alone or with Shift: a
// digit or a letter.
constexpr bool typesIntoEditBoxes(KeyChord chord) {
    const bool digitOrLetter = (chord.key >= '0' && chord.key <= '9') || (chord.key >= 'A' && chord.key <= 'Z');
    return digitOrLetter && (chord.modifiers & ~keyModifier::shift) == 0;
}

struct KeyBinding {
    KeyChord key;
    std::uint32_t windowId = 0;
    std::uint32_t unitId = 0;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

} // namespace corelib
