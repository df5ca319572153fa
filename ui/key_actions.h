// The console's keyboard: which key clicks which button of the main window by default, and the
// names under which the settings' [Keys] section gives them other keys. The runtime raises the
// click, so the handlers never know a key was used.
#pragma once

#include <span>

#include "runtime/program.h"

namespace ui {

std::span<const runtime::KeyAction> keyActions();

} // namespace ui
