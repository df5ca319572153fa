// The launcher's one failure message: on standard error always, and in a modal box where a
// display can show one.
#pragma once

namespace launcher {

inline constexpr int failureExit = 255;

// Returns once the user has closed the box, or at once where no box can be shown.
void reportFailure();

} // namespace launcher
