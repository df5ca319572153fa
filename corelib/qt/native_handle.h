// For tests: the widget that stands for a window or a control, or null.
#pragma once

#include <QWidget>
#include <cstdint>

#include "corelib/window_system.h"

namespace corelib {

inline QWidget* widgetFor(const WindowSystem& system, std::uint32_t windowId, std::uint32_t unitId) {
    return static_cast<QWidget*>(system.nativeHandleFor(windowId, unitId));
}

} // namespace corelib
