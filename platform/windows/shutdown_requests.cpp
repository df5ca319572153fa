// The end of the user's session and console control events. The session's end reaches top-level
// windows only (a message-only window never gets it), so a hidden one of our own takes it; the
// process may be ended as soon as it returns from WM_ENDSESSION, so the program ends there. A
// console control event comes on a thread of the system's: the program ends from its windows'
// thread while that thread waits, since the process may be ended once the handler returns.
#include "platform/shutdown_requests.h"

#include <windows.h>

#include <mutex>

namespace platform {
namespace {

constexpr wchar_t windowClass[] = L"KorvaneSessionEnd";

// Held while a request is handled, so the handler is not taken away under it; the end of the
// session comes on the thread that also takes the handler away.
std::recursive_mutex handlerMutex;
ShutdownHandler currentHandler; // guarded by handlerMutex

void deliver(const ShutdownRequest& request) {
    std::lock_guard lock(handlerMutex);
    if (currentHandler) currentHandler(request);
}

LRESULT CALLBACK sessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION: return TRUE; // the clocks hold nothing that a save could keep
    case WM_ENDSESSION:
        if (wParam) deliver({"the end of the user's session", true});
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

const char* controlName(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT: return "console Ctrl+C";
    case CTRL_BREAK_EVENT: return "console Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "console closed";
    case CTRL_LOGOFF_EVENT: return "the user logs off";
    case CTRL_SHUTDOWN_EVENT: return "the system shuts down";
    default: return nullptr;
    }
}

BOOL WINAPI onControl(DWORD type) {
    const char* name = controlName(type);
    if (!name) return FALSE;
    deliver({name, false});
    // The windows' thread ends the process meanwhile; the system's own limit for closing a
    // console is 5 s, and a Ctrl+C that did not end the program is still taken.
    Sleep(10000);
    return TRUE;
}

class SessionEndRequests final : public ShutdownRequests {
public:
    ~SessionEndRequests() override {
        if (!delivering_) return;
        SetConsoleCtrlHandler(onControl, FALSE);
        if (window_) DestroyWindow(window_);
        UnregisterClassW(windowClass, GetModuleHandleW(nullptr));
        std::lock_guard lock(handlerMutex);
        currentHandler = nullptr;
    }

    void deliverTo(ShutdownHandler handler) override {
        {
            std::lock_guard lock(handlerMutex);
            currentHandler = std::move(handler);
        }
        delivering_ = true;
        WNDCLASSW cls{};
        cls.lpfnWndProc = sessionProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = windowClass;
        RegisterClassW(&cls);
        // Top-level, never shown: WS_POPUP without WS_VISIBLE.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass, L"korvane-timer session", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, cls.hInstance, nullptr);
        SetConsoleCtrlHandler(onControl, TRUE);
    }

private:
    bool delivering_ = false;
    HWND window_ = nullptr;
};

} // namespace

std::expected<std::unique_ptr<ShutdownRequests>, std::string> catchShutdownRequests() {
    return std::make_unique<SessionEndRequests>();
}

} // namespace platform
