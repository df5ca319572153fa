/*
 * Implements the header's finders and readers with Win32 calls on another process's windows.
 * findShown walks top-level windows through EnumWindows with a WindowSearch record and stops at
 * the first visible one that passes the optional process and caption filters. readBox and clickOk
 * walk only a box's direct children: readBox sorts them by class into button texts, label texts
 * and an icon flag, and clickOk posts BM_CLICK to the child whose text is OK.
 */
#include "message_box_window.h"

namespace message_box_window {
namespace {

std::string windowText(HWND window) {
    char text[512];
    const int length = GetWindowTextA(window, text, sizeof text);
    // A zero or negative length yields an empty string, so a failed read never reaches the string
    // constructor as a huge size.
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string className(HWND window) {
    char name[64];
    const int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool sameName(const std::string& a, const char* b) {
    // Class names match regardless of case; -1 marks both strings as NUL-terminated.
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b, -1) == CSTR_EQUAL;
}

struct WindowSearch {
    DWORD processId;     // 0: any
    const char* caption; // null: any
    // Stays null until matchShownWindow finds a match.
    HWND found;
};

BOOL CALLBACK matchShownWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Hidden windows are skipped before either filter is tried.
    if (!IsWindowVisible(window)) return TRUE;
    if (search->processId && owner != search->processId) return TRUE;
    if (search->caption && windowText(window) != search->caption) return TRUE;
    search->found = window;
    // Returning FALSE stops EnumWindows, so found is the first match in enumeration order.
    return FALSE;
}

HWND findShown(DWORD processId, const char* caption) {
    WindowSearch search{processId, caption, nullptr};
    EnumWindows(matchShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

HWND shownWindowOf(DWORD processId) { return findShown(processId, nullptr); }
HWND shownWindowCaptioned(const char* caption) { return findShown(0, caption); }

Box readBox(HWND window) {
    Box box{windowText(window), {}, {}, false};
    // GW_CHILD followed by GW_HWNDNEXT visits only direct children, in z-order.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto kind = className(child);
        if (sameName(kind, "Button")) {
            box.buttons.push_back(windowText(child));
        } else if (sameName(kind, "Static")) {
            // A static with the SS_ICON style shows the icon and is not counted as a text. The
            // flag turns true once any such static reports a non-null icon handle.
            if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                box.icon = box.icon || SendMessageA(child, STM_GETICON, 0, 0) != 0;
            else
                box.statics.push_back(windowText(child));
        }
    }
    return box;
}

void clickOk(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (windowText(child) == "OK") {
            PostMessageA(child, BM_CLICK, 0, 0);
            return;
        }
    // With no child whose text is OK, the box is closed as if by its close button.
    PostMessageA(window, WM_CLOSE, 0, 0);
}

} // namespace message_box_window
