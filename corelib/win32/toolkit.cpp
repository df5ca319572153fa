// The Win32 toolkit under the runtime: the window system registers its own classes and font when
// it is made, so nothing starts before it; work from other threads reaches the windows' thread
// through a message-only window of its own.
#include <windows.h>

#include <memory>

#include "corelib/toolkit.h"

namespace corelib {
namespace {

constexpr wchar_t workClass[] = L"KorvaneUiWork";
constexpr UINT runWork = WM_APP + 1;

LRESULT CALLBACK workProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == runWork) {
        const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
        (*work)();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Closes each message box of the thread: a box is a dialog of the system's class, and the
// runtime's windows are of classes of their own.
BOOL CALLBACK closeBox(HWND window, LPARAM) {
    wchar_t name[16];
    if (GetClassNameW(window, name, 16) && std::wstring_view(name) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

class Win32Toolkit final : public Toolkit {
public:
    Win32Toolkit() {
        WNDCLASSW cls{};
        cls.lpfnWndProc = workProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = workClass;
        RegisterClassW(&cls);
        window_ = CreateWindowExW(0, workClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
    }
    ~Win32Toolkit() override {
        if (window_) DestroyWindow(window_);
        UnregisterClassW(workClass, GetModuleHandleW(nullptr));
    }

    void runOnUiThread(std::function<void()> work) override {
        auto* posted = new std::function<void()>(std::move(work));
        if (!window_ || !PostMessageW(window_, runWork, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
    }

    void closeRuntimeBox() override { EnumThreadWindows(GetCurrentThreadId(), closeBox, 0); }

private:
    HWND window_ = nullptr;
};

} // namespace

std::unique_ptr<Toolkit> startToolkit() { return std::make_unique<Win32Toolkit>(); }

} // namespace corelib
