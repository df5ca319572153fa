// Notices as balloons from an icon in the notification area (Windows 10 and 11 show them as
// toasts). Shell_NotifyIconW waits for the shell's answer, so a thread of our own shows them and
// the windows' thread only queues them. The icon comes with the first notice and goes when the
// program ends. shell32 is loaded only then: a console that never has to tell anything does not
// carry it (under Wine it costs several megabytes).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include "platform/user_notices.h"
#include "utf16_text.h"

namespace platform {
namespace {

constexpr UINT iconId = 1;
constexpr UINT iconGroup = 129; // the executable's icon (resources/windows/)
constexpr DWORD stopWaitMs = 2000;

// `text` into a fixed field, cut short with an ellipsis when it does not fit.
template <std::size_t N> void copyField(wchar_t (&field)[N], const std::wstring& text) {
    std::wstring fitted = text;
    if (fitted.size() >= N) fitted = fitted.substr(0, N - 2) + L"\u2026";
    std::copy(fitted.begin(), fitted.end(), field);
    field[fitted.size()] = L'\0';
}

class TrayNotices final : public UserNotices {
public:
    TrayNotices() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    ~TrayNotices() override {
        if (thread_) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            SetEvent(wake_);
            // A shell that does not answer must not keep the program from ending.
            WaitForSingleObject(thread_, stopWaitMs);
            CloseHandle(thread_);
        }
        if (wake_) CloseHandle(wake_);
    }

    void show(const Notice& notice) override {
        std::lock_guard lock(mutex_);
        if (stopping_ || !wake_) return;
        queue_.push_back(notice);
        if (!thread_) thread_ = CreateThread(nullptr, 0, &TrayNotices::run, this, 0, nullptr);
        SetEvent(wake_);
    }

    bool wantsStartComplaints() const override { return true; }

private:
    static DWORD WINAPI run(void* self) {
        static_cast<TrayNotices*>(self)->serve();
        return 0;
    }

    void serve() {
        using NotifyIcon = decltype(&Shell_NotifyIconW);
        HMODULE shell = LoadLibraryW(L"shell32.dll");
        const auto notifyIcon =
            shell ? reinterpret_cast<NotifyIcon>(reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconW")))
                  : nullptr;
        // The icon's owner; a window of this thread, whose messages it takes while waiting.
        HWND owner = CreateWindowExW(0, L"STATIC", L"korvane-timer notices", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = owner;
        data.uID = iconId;
        data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconGroup), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                   LR_SHARED));
        if (!data.hIcon) data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32515)); // IDI_WARNING
        copyField(data.szTip, L"korvane-timer");
        bool added = false;
        for (;;) {
            MsgWaitForMultipleObjects(1, &wake_, FALSE, INFINITE, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            std::deque<Notice> notices;
            bool stop = false;
            {
                std::lock_guard lock(mutex_);
                notices.swap(queue_);
                stop = stopping_;
            }
            if (stop) break;
            for (const Notice& notice : notices) {
                data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
                copyField(data.szInfoTitle, windows::wideFromUtf8(notice.title));
                copyField(data.szInfo, windows::wideFromUtf8(notice.body));
                data.dwInfoFlags = notice.urgent ? NIIF_ERROR : NIIF_WARNING;
                if (!notifyIcon) continue; // standard error has told it already
                if (!added)
                    added = notifyIcon(NIM_ADD, &data);
                else
                    notifyIcon(NIM_MODIFY, &data);
            }
        }
        if (added) {
            data.uFlags = 0;
            notifyIcon(NIM_DELETE, &data);
        }
        if (owner) DestroyWindow(owner);
        if (shell) FreeLibrary(shell);
    }

    HANDLE wake_;
    HANDLE thread_ = nullptr;
    std::mutex mutex_;
    std::deque<Notice> queue_; // guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
};

} // namespace

std::unique_ptr<UserNotices> openUserNotices() { return std::make_unique<TrayNotices>(); }

} // namespace platform
