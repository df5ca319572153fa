#pragma once

#include "image/window_layout.h"

namespace ui {

// The modal settings window, record by record in stored order.
image::Window settingsWindowLayout();

} // namespace ui
