// Win32 key messages in the key rules' own numbers (key_binding.h), so the window system can
// hand them to the key router.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "corelib/key_binding.h"

namespace corelib::win32 {

// The key a virtual-key code stands for; 0 for one the key rules have no number for.
std::uint32_t keyOfVirtualKey(WPARAM virtualKey, bool extended);

// The modifiers held now, as the thread's key state tells them.
std::uint32_t heldModifiers();

// Whether the message is a key press or release; its chord, physical key and repeat flag.
struct KeyMessage {
    KeyChord chord;
    std::uint64_t physicalKey = 0;
    bool press = true;
    bool autoRepeat = false;
};
std::optional<KeyMessage> keyMessageOf(const MSG& message);

} // namespace corelib::win32
