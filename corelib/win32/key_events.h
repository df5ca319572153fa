// Win32 key messages in the key rules' own numbers (key_binding.h), so the window system can
// hand them to the key router.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "corelib/key_binding.h"
#include "corelib/key_router.h"

namespace corelib::win32 {

// The key a virtual-key code stands for; 0 for one the key rules have no number for.
std::uint32_t keyOfVirtualKey(WPARAM virtualKey, bool extended);

// The modifiers held now, as the thread's key state tells them.
std::uint32_t heldModifiers();

// A key press or release as the key rules see it, its window left to the window system; empty
// for any other message.
std::optional<KeyRouter::Event> keyEventOf(const MSG& message);

} // namespace corelib::win32
