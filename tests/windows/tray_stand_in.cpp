// Stands in for the shell's notification area: owns a window of its class, Shell_TrayWnd, before
// the console starts, and prints what each WM_COPYDATA that Shell_NotifyIconW sends it carries:
// its dwData and every UTF-16 text of at least three characters in it, one message a line. Ends
// after SECONDS or when closed.
//   tray_stand_in SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "utf8_text.h"

namespace {

// Letters a notice may hold: printable ASCII and the common CJK block; the icon's pixels that
// travel in the same message make runs of anything.
bool textUnit(wchar_t unit) { return (unit >= 0x20 && unit < 0x7F) || (unit >= 0x4E00 && unit <= 0x9FFF); }

// The texts in `bytes`: runs of such units at even offsets, ended by a zero unit.
void printTexts(const unsigned char* bytes, std::size_t size) {
    std::wstring run;
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        const wchar_t unit = static_cast<wchar_t>(bytes[at] | (bytes[at + 1] << 8));
        if (textUnit(unit)) {
            run += unit;
            continue;
        }
        // A line break inside a text is kept, shown as \n.
        if (unit == L'\n' && !run.empty()) {
            run += L"\\n";
            continue;
        }
        if (unit == 0 && run.size() >= 3) std::printf(" \"%s\"", utf8(run).c_str());
        run.clear();
    }
}

LRESULT CALLBACK trayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::printf("copydata %lu:", static_cast<unsigned long>(data->dwData));
        printTexts(static_cast<const unsigned char*>(data->lpData), data->cbData);
        std::printf("\n");
        std::fflush(stdout);
        return TRUE;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::strcmp(argv[1], "--help") || std::atoi(argv[1]) <= 0) {
        const bool help = argc == 2 && !std::strcmp(argv[1], "--help");
        std::fputs("usage: tray_stand_in SECONDS\n", help ? stdout : stderr);
        return help ? 0 : 2;
    }
    if (HWND other = FindWindowW(L"Shell_TrayWnd", nullptr))
        std::printf("another Shell_TrayWnd exists (%p)\n", static_cast<void*>(other));
    WNDCLASSW cls{};
    cls.lpfnWndProc = trayProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"Shell_TrayWnd";
    if (!RegisterClassW(&cls)) return std::fputs("tray_stand_in: cannot register Shell_TrayWnd\n", stderr), 1;
    HWND tray = CreateWindowExW(WS_EX_TOOLWINDOW, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                cls.hInstance, nullptr);
    if (!tray) return std::fputs("tray_stand_in: cannot make its window\n", stderr), 1;
    std::printf("ready\n");
    std::fflush(stdout);
    SetTimer(tray, 1, static_cast<UINT>(std::atoi(argv[1])) * 1000u, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == tray) break;
        DispatchMessageW(&message);
    }
    return 0;
}
