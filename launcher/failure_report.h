// The launcher's one failure message: on standard error always, and in a modal box where a
// display can show one.
#pragma once

#include <string>
#include <vector>

#include "platform/module_system.h"

namespace launcher {

// What the process ends with when no runtime started: 255 to a parent that reads one byte of the
// status, 0xFFFFFFFF (ExitProcess(-1)) to a Windows parent.
inline constexpr int failureExit = -1;

inline constexpr const char* errorText = "Not found the kernel library or the kernel library is invalid!";
inline constexpr const char* errorCaption = "Error";

// Standard error says where the launcher looked and why each place failed ("FILE: reason"), then
// the one fixed message, which the box shows alone. Returns once the user has closed the box, or
// at once where no box can be shown.
void reportFailure(platform::ModuleSystem& modules, const std::vector<std::string>& tried);

} // namespace launcher
