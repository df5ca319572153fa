// The executable's start: find the runtime library, ask it for its image-loading entry and hand
// it the program. Nothing here knows windows or the operating system.
#pragma once

#include "platform/module_system.h"

namespace launcher {

// Runs the program in `image` on the runtime library `modules` find. What the process should end
// with: 0 when the entry ran the program and returned (a program that ran ends the process itself;
// should the entry return, that is a normal end), failureExit when no runtime took the program,
// after the failure was reported.
int launch(platform::ModuleSystem& modules, const void* image);

} // namespace launcher
