/*
 * Builds a form's top-level Win32 window and answers the messages that decide how it looks and
 * where its focus goes. registerWindowClasses registers the form and message-window classes once,
 * both sending messages to the caller's procedure. createFormWindow then makes a hidden,
 * fixed-size window and passes the caller's creation data to CreateWindowExW. controlColours,
 * eraseFace, keepFocus and setKeyTip each read or change the FormWindow that holds the window
 * handle, the background brush, the remembered focus and the tooltip window. Every form's control
 * resources share one message font, made on first use.
 */
#include "form_window.h"

#include <commctrl.h>

#include <variant>

#include "text_codec.h"

namespace corelib::win32 {
namespace {

constexpr wchar_t formClass[] = L"KorvaneForm";
constexpr wchar_t messageClass[] = L"KorvaneRuntimeMessages";

// The message font comes from the system's non-client metrics and is made once per process by the
// static initialiser. If the metrics call or the font creation fails, the stock GUI font is used
// instead. Nothing shown here deletes it.
HFONT defaultFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            if (HFONT made = CreateFontIndirectW(&metrics.lfMessageFont)) return made;
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

} // namespace

FormWindow::~FormWindow() {
    if (handle) DestroyWindow(handle); // before the fonts and brush its controls draw with
    if (background) DeleteObject(background);
}

void registerWindowClasses(WNDPROC procedure) {
    // The static initialiser makes the registration happen once per process. A later call with
    // another procedure changes nothing, so the first procedure stays with both classes.
    static const bool done = [procedure] {
        initControlClasses();
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = procedure;
        form.hInstance = GetModuleHandleW(nullptr);
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); // the window face
        form.lpszClassName = formClass;
        RegisterClassExW(&form);
        // The message class has no cursor or background because its windows are message-only and
        // never drawn.
        WNDCLASSEXW messages{};
        messages.cbSize = sizeof messages;
        messages.lpfnWndProc = procedure;
        messages.hInstance = GetModuleHandleW(nullptr);
        messages.lpszClassName = messageClass;
        RegisterClassExW(&messages);
        return true;
    }();
    (void)done;
}

// A record holding some other kind of properties falls back to default-constructed
// WindowProperties, so a record of any kind still gets a window.
std::unique_ptr<FormWindow> createFormWindow(const image::UnitRecord& self, HWND owner, void* creationData) {
    const auto* properties = std::get_if<image::WindowProperties>(&self.properties);
    const image::WindowProperties defaults;
    const image::WindowProperties& p = properties ? *properties : defaults;
    auto form = std::make_unique<FormWindow>();
    form->resources.defaultFont = defaultFont();
    // When colourFrom yields nothing there is no brush, and eraseFace and controlColours then use
    // the system face.
    if (const auto colour = colourFrom(p.background)) form->background = CreateSolidBrush(*colour);
    // The stored geometry is the outer one, frame included. Controls sit at absolute positions,
    // so the window has no sizing border and no maximise box.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                        ((self.flags & image::unitFlag::disabled) ? WS_DISABLED : 0);
    // The caption is GBK text, widened with U+FFFD for bad bytes. creationData arrives at
    // WM_NCCREATE. Without WS_VISIBLE the window stays hidden until it is shown.
    form->handle = CreateWindowExW(0, formClass, wideFromGbk(p.caption).c_str(), style, self.left, self.top,
                                   self.width, self.height, owner, nullptr, GetModuleHandleW(nullptr), creationData);
    // When creation fails, the FormWindow is destroyed with a null handle, so its destructor
    // deletes only the brush, if one was made.
    return form->handle ? std::move(form) : nullptr;
}

// The HWND_MESSAGE parent makes a message-only window: it receives posted and timer messages but
// is never visible.
HWND createMessageWindow(void* creationData) {
    return CreateWindowExW(0, messageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           creationData);
}

// The face brush is the form's own, or else the system button-face brush. With no look, the face
// is returned unchanged. A transparent look draws text over what lies below by returning the
// hollow brush. A look with its own background colour gets the stock DC brush set to that colour,
// so no brush object is created or freed.
LRESULT controlColours(HDC dc, const ControlLook* look, const FormWindow* form) {
    HBRUSH face = form && form->background ? form->background : GetSysColorBrush(COLOR_BTNFACE);
    if (!look) return reinterpret_cast<LRESULT>(face);
    SetTextColor(dc, look->text);
    if (look->transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    if (look->background) {
        SetBkColor(dc, *look->background);
        SetDCBrushColor(dc, *look->background);
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    // Otherwise the text background must match the face, so the colour is read back out of the
    // brush; this works the same for the form's solid brush and the system brush.
    LOGBRUSH faceColour{};
    GetObjectW(face, sizeof faceColour, &faceColour);
    SetBkColor(dc, faceColour.lbColor);
    return reinterpret_cast<LRESULT>(face);
}

bool eraseFace(const FormWindow& form, HDC dc) {
    // Returning false lets the caller fall back to default erasing with the class brush.
    if (!form.background) return false;
    RECT client;
    GetClientRect(form.handle, &client);
    FillRect(dc, &client, form.background);
    return true;
}

bool keepFocus(FormWindow& form, WPARAM wParam) {
    // On deactivation the focus is remembered only if it lies inside this form. On activation of a
    // window that is not minimised, that control gets the focus back.
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        form.lastFocus = focus && IsChild(form.handle, focus) ? focus : nullptr;
        return true;
    }
    if (HIWORD(wParam) != 0) return false; // minimised
    HWND target = form.lastFocus;
    // If the remembered control has since been destroyed, disabled or hidden, the first tab stop
    // is used instead.
    if (!target || !IsWindow(target) || !IsWindowEnabled(target) || !IsWindowVisible(target))
        target = GetNextDlgTabItem(form.handle, nullptr, FALSE);
    // With no tab stop at all, false leaves the focus to the default handling.
    if (!target) return false;
    SetFocus(target);
    return true;
}

void setKeyTip(FormWindow& form, HWND control, const std::wstring& text) {
    // The tooltip window is created on first use and owned by the form, so it goes when the form
    // goes.
    if (!form.keyTips)
        form.keyTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form.handle, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (!form.keyTips) return;
    // The text is copied because lpszText takes a non-const pointer.
    std::wstring shown = text;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE; // understood by every version of the common controls
    // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch the
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form.handle;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = shown.data();
    // Deleting before adding makes repeated calls replace the text, and an empty text only removes
    // the tool.
    SendMessageW(form.keyTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!shown.empty()) SendMessageW(form.keyTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace corelib::win32
