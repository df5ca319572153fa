// The launcher's one failure message: on standard error always, and in a modal box where a
// display can show one.
#pragma once

#include <string>
#include <vector>

namespace launcher {

inline constexpr int failureExit = 255;

// Standard error says where the launcher looked and why each place failed ("FILE: reason"), then
// the one fixed message, which the box shows alone. Returns once the user has closed the box, or
// at once where no box can be shown.
void reportFailure(const std::vector<std::string>& tried);

} // namespace launcher
