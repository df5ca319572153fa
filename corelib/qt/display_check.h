// Starting the window system where there may be no display: a clear message and an exit code of
// our own instead of the window system's abort.
#pragma once

namespace corelib {

inline constexpr int noDisplayExit = 3;

// Ends the process with noDisplayExit when no display is named and no platform chosen.
void requireDisplay();

// While alive, a fatal message of the window system (a display that cannot be opened, no usable
// platform plugin) ends the process with noDisplayExit and the same hint, not with an abort.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

} // namespace corelib
