// Drives the console's windows from another process in the same Wine prefix, as a test script
// tells it: windows found by caption, controls by class and text (or by their order among their
// class), clicked with BM_CLICK, typed into with WM_SETTEXT, spinners pressed with the mouse
// messages of one arrow, and every control's text printed. Steps run in order; the first that
// fails ends the run with status 1.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "utf8_text.h"
#include <vector>

namespace {

const wchar_t usage[] = L"usage: console_driver STEP...\n"
                        L"  wait CAPTION                    wait up to 30 s for a shown window so captioned\n"
                        L"  gone CAPTION                    wait up to 30 s until no such window is shown\n"
                        L"  click CAPTION TEXT [N]          BM_CLICK the Nth (from 1) button showing TEXT\n"
                        L"  settext CAPTION CLASS N TEXT    WM_SETTEXT the Nth control of CLASS\n"
                        L"  spin CAPTION N up|down          press one arrow of the Nth up-down control\n"
                        L"  key CAPTION VK                  press and release a virtual key (0x70: F1)\n"
                        L"  read CAPTION                    print \"CLASS x,y TEXT\" for each control\n"
                        L"  sleep MS                        wait MS milliseconds\n"
                        L"  close CAPTION                   post WM_CLOSE, as its close button does\n"
                        L"  endsession CAPTION              end the user's session for the window's process:\n"
                        L"                                  WM_QUERYENDSESSION, then WM_ENDSESSION to each of\n"
                        L"                                  its top-level windows, shown or not\n";


std::wstring textOf(HWND window) {
    wchar_t buffer[512];
    // WM_GETTEXT, unlike GetWindowText, reads another process's controls too.
    const auto length = SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

std::wstring classOf(HWND window) {
    wchar_t buffer[64];
    const int length = GetClassNameW(window, buffer, 64);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

HWND shownWindow(const std::wstring& caption) {
    HWND window = FindWindowW(nullptr, caption.c_str());
    return window && IsWindowVisible(window) ? window : nullptr;
}

BOOL CALLBACK collect(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// In creation order.
std::vector<HWND> children(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The Nth (from 1) child of `window` that passes `match`, or null.
template <typename Match> HWND nthChild(HWND window, int n, Match match) {
    for (HWND child : children(window))
        if (match(child) && --n == 0) return child;
    return nullptr;
}

bool fail(const std::wstring& step, const std::wstring& why) {
    std::fprintf(stderr, "console_driver: %s: %s\n", utf8(step).c_str(), utf8(why).c_str());
    return false;
}

struct ProcessWindows {
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM list) {
    auto* found = reinterpret_cast<ProcessWindows*>(list);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process) found->windows.push_back(window);
    return TRUE;
}

// As the system does when the user logs off: every top-level window is asked, then told. The
// process may end while it is told; a window gone by then is no failure.
bool endSession(HWND window) {
    ProcessWindows found{0, {}};
    GetWindowThreadProcessId(window, &found.process);
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&found));
    for (HWND each : found.windows) {
        DWORD_PTR agreed = 0;
        if (SendMessageTimeoutW(each, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &agreed) &&
            !agreed)
            return fail(L"endsession", L"a window refused the end of the session");
    }
    for (HWND each : found.windows) {
        DWORD_PTR ignored = 0;
        if (IsWindow(each)) SendMessageTimeoutW(each, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &ignored);
    }
    std::printf("told %zu windows\n", found.windows.size());
    std::fflush(stdout);
    return true;
}

int number(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

bool isNumber(const std::wstring& text) { return !text.empty() && std::iswdigit(text[0]); }

// How many arguments a step takes; click's N is there only when a number follows its TEXT.
int argumentCount(const std::vector<std::wstring>& args, std::size_t at) {
    const std::wstring& step = args[at];
    if (step == L"wait" || step == L"gone" || step == L"sleep" || step == L"read" || step == L"close" ||
        step == L"endsession")
        return 1;
    if (step == L"key") return 2;
    if (step == L"click") return at + 3 < args.size() && isNumber(args[at + 3]) ? 3 : 2;
    if (step == L"spin") return 3;
    if (step == L"settext") return 4;
    return -1;
}

bool runStep(const std::wstring& step, const std::vector<std::wstring>& param) {
    if (step == L"sleep") {
        Sleep(static_cast<DWORD>(number(param[0])));
        return true;
    }
    if (step == L"wait" || step == L"gone") {
        const bool wantShown = step == L"wait";
        for (int tries = 0; tries < 600; ++tries, Sleep(50))
            if ((shownWindow(param[0]) != nullptr) == wantShown) return true;
        return fail(step, param[0] + (wantShown ? L" did not show" : L" is still shown"));
    }
    HWND window = shownWindow(param[0]);
    if (!window) return fail(step, L"no shown window " + param[0]);
    if (step == L"read") {
        POINT origin{};
        ClientToScreen(window, &origin);
        for (HWND child : children(window)) {
            RECT box;
            GetWindowRect(child, &box);
            std::printf("%s %ld,%ld %s\n", utf8(classOf(child)).c_str(), box.left - origin.x, box.top - origin.y,
                        utf8(textOf(child)).c_str());
        }
        std::fflush(stdout);
        return true;
    }
    if (step == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    }
    if (step == L"endsession") return endSession(window);
    if (step == L"key") {
        // To the control with the focus, as the keyboard would; lParam: one press, then a release
        // of a key that was down.
        const auto key = static_cast<WPARAM>(std::wcstoul(param[1].c_str(), nullptr, 0));
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        HWND target = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) && thread.hwndFocus
                          ? thread.hwndFocus
                          : window;
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        return true;
    }
    if (step == L"click") {
        HWND button = nthChild(window, param.size() == 3 ? number(param[2]) : 1, [&](HWND c) {
            return lstrcmpiW(classOf(c).c_str(), L"Button") == 0 && textOf(c) == param[1];
        });
        if (!button) return fail(step, L"no button " + param[1]);
        PostMessageW(button, BM_CLICK, 0, 0);
        return true;
    }
    if (step == L"settext") {
        HWND control = nthChild(window, number(param[2]),
                                [&](HWND c) { return lstrcmpiW(classOf(c).c_str(), param[1].c_str()) == 0; });
        if (!control) return fail(step, L"no control of class " + param[1]);
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(param[3].c_str()));
        return true;
    }
    // spin: a press and a release on one arrow, as a click does.
    HWND spinner =
        nthChild(window, number(param[1]), [](HWND c) { return lstrcmpiW(classOf(c).c_str(), UPDOWN_CLASSW) == 0; });
    if (!spinner) return fail(step, L"no up-down control " + param[1]);
    if (param[2] != L"up" && param[2] != L"down") return fail(step, L"up or down, not " + param[2]);
    RECT box;
    GetClientRect(spinner, &box);
    const LPARAM point = MAKELPARAM(box.right / 2, param[2] == L"up" ? box.bottom / 4 : box.bottom * 3 / 4);
    PostMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(spinner, WM_LBUTTONUP, 0, point);
    return true;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    LocalFree(argv);
    if (args.empty() || args[0] == L"--help") {
        std::fputs(utf8(usage).c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    for (std::size_t at = 0; at < args.size();) {
        const int count = argumentCount(args, at);
        if (count < 0) return fail(args[at], L"unknown step"), 1;
        if (at + static_cast<std::size_t>(count) >= args.size()) return fail(args[at], L"missing arguments"), 1;
        const std::vector<std::wstring> param(args.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                              args.begin() + static_cast<std::ptrdiff_t>(at) + 1 + count);
        if (!runStep(args[at], param)) return 1;
        at += static_cast<std::size_t>(count) + 1;
    }
    return 0;
}
