// The console's keyboard: which key clicks which button of the main window by default, and the
// names under which the settings' [Keys] section remaps them.
#pragma once

#include <span>

#include "key_table.h"

namespace corelib {

std::span<const KeyAction> consoleKeyActions();

} // namespace corelib
