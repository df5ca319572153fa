// The failure box on Linux lives in a library of its own on Qt Widgets (launcher/error_box/),
// beside the launcher: loaded only when the runtime cannot be started, so a normal start brings
// no window system into the launcher.
#pragma once

namespace platform {

inline constexpr const char* errorBoxLibrary = "korvane-error-box.so";

// Shows a modal box with the error icon, the caption, the text and one OK button, and returns
// when the user has closed it. When no display can be opened it ends the process with
// `noDisplayExit` at once instead of letting the window system abort it.
using ShowErrorBox = void (*)(const char* caption, const char* text, int noDisplayExit);
inline constexpr const char* showErrorBoxName = "korvaneShowErrorBox";

} // namespace platform
