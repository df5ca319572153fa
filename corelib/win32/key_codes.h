// Win32's virtual keys as the key numbers the key rules use (key_binding.h).
#pragma once

#include <cstdint>

#include "corelib/key_binding.h"

namespace corelib::win32 {

// The key of a virtual-key code, 0 for one the key rules have no number for.
std::uint32_t keyOfVirtualKey(unsigned virtualKey);

// The modifiers held, as the calling thread's message queue last saw them.
std::uint32_t heldModifiers();

} // namespace corelib::win32
