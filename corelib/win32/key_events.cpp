#include "key_events.h"

namespace corelib::win32 {
namespace {

constexpr std::uint32_t special = 0x01000000; // keys without a character, as key_binding.h numbers them

} // namespace

std::uint32_t keyOfVirtualKey(WPARAM virtualKey, bool extended) {
    if (virtualKey >= '0' && virtualKey <= '9') return static_cast<std::uint32_t>(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<std::uint32_t>(virtualKey);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return static_cast<std::uint32_t>('0' + virtualKey - VK_NUMPAD0);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return special + 0x30 + static_cast<std::uint32_t>(virtualKey - VK_F1);
    switch (virtualKey) {
    case VK_SPACE: return 0x20;
    case VK_ESCAPE: return special + 0x00;
    case VK_TAB: return special + 0x01;
    case VK_BACK: return special + 0x03;
    case VK_RETURN: return special + (extended ? 0x05 : 0x04); // the keypad's Enter is extended
    case VK_INSERT: return special + 0x06;
    case VK_DELETE: return special + 0x07;
    case VK_PAUSE: return special + 0x08;
    case VK_HOME: return special + 0x10;
    case VK_END: return special + 0x11;
    case VK_LEFT: return special + 0x12;
    case VK_UP: return special + 0x13;
    case VK_RIGHT: return special + 0x14;
    case VK_DOWN: return special + 0x15;
    case VK_PRIOR: return special + 0x16;
    case VK_NEXT: return special + 0x17;
    case VK_SNAPSHOT: return special + 0x09;
    case VK_CLEAR: return special + 0x0b;
    case VK_APPS: return special + 0x55;
    case VK_HELP: return special + 0x58;
    default: break;
    }
    // Other keys that type a character (",", "-", ...) by the character they type unshifted.
    const UINT typed = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR) & 0x7fff;
    return typed > 0x20 && typed < 0x7f ? typed : 0;
}

std::uint32_t heldModifiers() {
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    std::uint32_t held = 0;
    if (down(VK_SHIFT)) held |= keyModifier::shift;
    if (down(VK_CONTROL)) held |= keyModifier::control;
    if (down(VK_MENU)) held |= keyModifier::alt;
    if (down(VK_LWIN) || down(VK_RWIN)) held |= keyModifier::meta;
    return held;
}

std::optional<KeyRouter::Event> keyEventOf(const MSG& message) {
    KeyRouter::Event key;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: key.press = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: key.press = false; break;
    default: return std::nullopt;
    }
    const auto flags = static_cast<std::uint32_t>(message.lParam);
    const bool extended = (flags & (1u << 24)) != 0;
    key.chord = {keyOfVirtualKey(message.wParam, extended), heldModifiers()};
    // Bit 30: the key was down before this message, so a press is the keyboard's repeat.
    key.autoRepeat = key.press && (flags & (1u << 30)) != 0;
    // The scan code stays the same while modifiers change; a synthetic message may have none.
    const std::uint32_t scanCode = (flags >> 16) & 0x1ff;
    key.physicalKey = scanCode != 0 ? scanCode : 0x10000 + static_cast<std::uint64_t>(message.wParam);
    key.time = message.time;
    return key;
}

} // namespace corelib::win32
