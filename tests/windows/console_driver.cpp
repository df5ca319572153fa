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
#include <vector>

namespace {

const wchar_t usage[] = L"usage: console_driver STEP...\n"
                        L"  wait CAPTION                    wait up to 30 s for a shown window so captioned\n"
                        L"  gone CAPTION                    wait up to 30 s until no such window is shown\n"
                        L"  click CAPTION TEXT [N]          BM_CLICK the Nth (from 1) button showing TEXT\n"
                        L"  settext CAPTION CLASS N TEXT    WM_SETTEXT the Nth control of CLASS\n"
                        L"  spin CAPTION N up|down          press one arrow of the Nth up-down control\n"
                        L"  key CAPTION VK                  post a key press (virtual-key number) to the window\n"
                        L"  read CAPTION                    print \"CLASS x,y TEXT\" for each control\n"
                        L"  sleep MS                        wait MS milliseconds\n"
                        L"  close CAPTION                   post WM_CLOSE, as its close button does\n";

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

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

int number(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// Runs the step at args[at], advancing `at` past it.
bool runStep(const std::vector<std::wstring>& args, std::size_t& at) {
    const std::wstring& step = args[at];
    auto take = [&](std::size_t count) {
        if (at + count >= args.size()) return false;
        at += count + 1;
        return true;
    };
    auto arg = [&](std::size_t i) -> const std::wstring& { return args[at - i]; }; // counted back from the end
    if (step == L"sleep") {
        if (!take(1)) return fail(step, L"needs MS");
        Sleep(static_cast<DWORD>(number(arg(1))));
        return true;
    }
    if (step == L"wait" || step == L"gone") {
        if (!take(1)) return fail(step, L"needs CAPTION");
        const bool wantShown = step == L"wait";
        for (int tries = 0; tries < 600; ++tries, Sleep(50))
            if ((shownWindow(arg(1)) != nullptr) == wantShown) return true;
        return fail(step, arg(1) + (wantShown ? L" did not show" : L" is still shown"));
    }
    const std::size_t needs = step == L"click" || step == L"spin" ? 3 : step == L"settext" ? 4 : step == L"key" ? 2 : 1;
    if (step != L"click" && step != L"settext" && step != L"spin" && step != L"key" && step != L"read" &&
        step != L"close")
        return fail(step, L"unknown step");
    // click takes an optional N: two arguments when the next is another step.
    std::size_t count = needs;
    if (step == L"click" && (at + 3 >= args.size() || !std::iswdigit(args[at + 3].empty() ? L'x' : args[at + 3][0])))
        count = 2;
    const std::size_t first = at + 1;
    if (!take(count)) return fail(step, L"missing arguments");
    auto param = [&](std::size_t i) -> const std::wstring& { return args[first + i]; };
    HWND window = shownWindow(param(0));
    if (!window) return fail(step, L"no shown window " + param(0));

    if (step == L"read") {
        RECT origin{};
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&origin), 1);
        for (HWND child : children(window)) {
            RECT box;
            GetWindowRect(child, &box);
            std::printf("%s %ld,%ld %s\n", utf8(classOf(child)).c_str(), box.left - origin.left,
                        box.top - origin.top, utf8(textOf(child)).c_str());
        }
        std::fflush(stdout);
        return true;
    }
    if (step == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    }
    if (step == L"key") {
        const auto key = static_cast<WPARAM>(number(param(1)));
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_KEYUP, key, 0xC0000001u);
        return true;
    }
    if (step == L"click") {
        const int n = count == 3 ? number(param(2)) : 1;
        HWND button = nthChild(window, n, [&](HWND c) {
            return lstrcmpiW(classOf(c).c_str(), L"Button") == 0 && textOf(c) == param(1);
        });
        if (!button) return fail(step, L"no button " + param(1));
        PostMessageW(button, BM_CLICK, 0, 0);
        return true;
    }
    if (step == L"settext") {
        HWND control = nthChild(window, number(param(2)), [&](HWND c) { return lstrcmpiW(classOf(c).c_str(), param(1).c_str()) == 0; });
        if (!control) return fail(step, L"no control of class " + param(1));
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(param(3).c_str()));
        return true;
    }
    // spin: a press and a release on one arrow, as a click does.
    HWND spinner = nthChild(window, number(param(1)), [](HWND c) { return lstrcmpiW(classOf(c).c_str(), UPDOWN_CLASSW) == 0; });
    if (!spinner) return fail(step, L"no up-down control " + param(1));
    if (param(2) != L"up" && param(2) != L"down") return fail(step, L"up or down, not " + param(2));
    RECT box;
    GetClientRect(spinner, &box);
    const LONG y = param(2) == L"up" ? box.bottom / 4 : box.bottom * 3 / 4;
    const LPARAM at_ = MAKELPARAM(box.right / 2, y);
    PostMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, at_);
    PostMessageW(spinner, WM_LBUTTONUP, 0, at_);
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
    for (std::size_t at = 0; at < args.size();)
        if (!runStep(args, at)) return 1;
    return 0;
}
