#pragma once

#include "image/window_layout.h"

namespace ui {

// The console's main window, record by record in stored order.
image::Window mainWindowLayout();

// Every window of the program, in the order the layout data stores them.
std::vector<image::Window> allWindows();

} // namespace ui
