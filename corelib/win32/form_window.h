// A form's top-level window on Win32 and what it draws with: the window class, the face and the
// controls' colours, the focus it keeps while inactive, and the tooltips that name the keys.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "image/window_layout.h"

namespace corelib::win32 {

// What a form of ours holds beside its child windows; destroyed with it.
struct FormWindow {
    HWND handle = nullptr;
    ControlResources resources;
    HBRUSH background = nullptr;    // none: the system's window face
    std::vector<HWND> disabledByMe; // the windows a modal form disables, enabled again when it hides
    HWND lastFocus = nullptr;       // the control that had the focus when the window was left
    HWND keyTips = nullptr;         // the tooltips naming the buttons' keys; owned by the window
    int nextControlId = 100;        // clear of IDOK and IDCANCEL, which dialog keys send
    bool hidden = false;

    FormWindow() = default;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow();
};

// Registers the form and message-window classes once; both send every message to `procedure`,
// with the creation parameter kept as the window's user data.
void registerWindowClasses(WNDPROC procedure);

// The hidden window for the record, at its stored outer geometry; null when the system refused.
std::unique_ptr<FormWindow> createFormWindow(const image::UnitRecord& self, HWND owner, void* creationData);
HWND createMessageWindow(void* creationData);

// WM_CTLCOLOR* for a control painted as `look` (null: not one of ours) on `form`.
LRESULT controlColours(HDC dc, const ControlLook* look, const FormWindow* form);
// WM_ERASEBKGND: true when the form has a face of its own and painted it.
bool eraseFace(const FormWindow& form, HDC dc);
// WM_ACTIVATE: the focus goes back to the control that had it, else to the first tab stop, so
// the keyboard works in a window as soon as it is active. True when handled.
bool keepFocus(FormWindow& form, WPARAM wParam);
// The control's tip; empty: none.
void setKeyTip(FormWindow& form, HWND control, const std::wstring& text);

} // namespace corelib::win32
