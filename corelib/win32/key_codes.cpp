/*
 * Translates Win32 virtual-key codes into the key rules' numbers, and reads the held modifiers
 * from the thread's key state. keyOfVirtualKey tests ranges first (digits, letters, F-keys, keypad
 * digits), then searches a fixed table of named keys. heldModifiers tests the high bit of
 * GetKeyState for each modifier.
 */
#include "key_codes.h"

#include <windows.h>

#include <array>
#include <utility>

namespace corelib::win32 {

std::uint32_t keyOfVirtualKey(unsigned virtualKey) {
    // Digits and letters are their own upper-case characters in both numberings.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) return virtualKey;
    // F-keys keep their order: VK_F1 gives 0x01000030, VK_F3 gives 0x01000032, and so on up to
    // VK_F24 at 0x01000047.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24) return 0x01000030 + (virtualKey - VK_F1);
    // Keypad digits give the same key as the main-row digits, so VK_NUMPAD7 gives '7'.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return '0' + (virtualKey - VK_NUMPAD0);
    static constexpr std::array<std::pair<unsigned, std::uint32_t>, 16> named{{
        {VK_SPACE, 0x20},
        {VK_ESCAPE, 0x01000000},
        {VK_TAB, 0x01000001},
        {VK_BACK, 0x01000003},
        {VK_RETURN, 0x01000004},
        {VK_INSERT, 0x01000006},
        {VK_DELETE, 0x01000007},
        {VK_PAUSE, 0x01000008},
        {VK_HOME, 0x01000010},
        {VK_END, 0x01000011},
        {VK_LEFT, 0x01000012},
        {VK_UP, 0x01000013},
        {VK_RIGHT, 0x01000014},
        {VK_DOWN, 0x01000015},
        {VK_PRIOR, 0x01000016},
        {VK_NEXT, 0x01000017},
    }};
    // This is a linear search over the sixteen entries. Any key not matched, punctuation included,
    // gives 0.
    for (const auto& [code, key] : named)
        if (code == virtualKey) return key;
    return 0;
}

std::uint32_t heldModifiers() {
    // The high bit is set while the key was down as of the last message read from the queue, not
    // its physical state at this instant.
    const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    std::uint32_t modifiers = 0;
    if (held(VK_SHIFT)) modifiers |= keyModifier::shift;
    if (held(VK_CONTROL)) modifiers |= keyModifier::control;
    if (held(VK_MENU)) modifiers |= keyModifier::alt;
    // Either Windows key counts as meta.
    if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= keyModifier::meta;
    return modifiers;
}

} // namespace corelib::win32
