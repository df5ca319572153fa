// What the environment says about a display, read the same way by the launcher, the runtime
// library and the scoreboard simulator before they start a window system.
#pragma once

namespace platform {

// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set: the window system has something to try.
// Without any of them it could only fail.
bool windowSystemNamed();

// A display someone can look at: DISPLAY or WAYLAND_DISPLAY is set and the platform, if one is
// chosen, is X11 or Wayland. On offscreen and other headless platforms a modal box would wait for
// a click that never comes.
bool screenPresent();

} // namespace platform
