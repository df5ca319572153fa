// For tests: the window handle that stands for a window or a control, or null.
#pragma once

#include <windows.h>

#include <cstdint>

#include "corelib/window_system.h"

namespace corelib {

inline HWND widgetFor(const WindowSystem& system, std::uint32_t windowId, std::uint32_t unitId) {
    return static_cast<HWND>(system.nativeHandleFor(windowId, unitId));
}

} // namespace corelib
