// Reading and closing a message box shown by another process, as a user sees it: caption,
// texts, buttons, icon; closed by a click on OK.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace message_box_window {

struct Box {
    std::string caption;
    std::vector<std::string> statics; // texts of its labels, in child order
    std::vector<std::string> buttons;
    bool icon = false; // icon handles are the process's own, so which icon is not told here
};

// A visible top-level window of the process, if it has shown one.
HWND shownWindowOf(DWORD processId);

// A visible top-level window with this caption, of any process.
HWND shownWindowCaptioned(const char* caption);

Box readBox(HWND window);

// Closes a box the way a user does: a click on its OK button (WM_CLOSE when it has none).
void clickOk(HWND window);

} // namespace message_box_window
