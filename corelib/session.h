// The runtime's session with the system around the windows, the same on every platform: keys
// from the settings store, shutdown requests that end the program as a closed main window does,
// port reports shown where the user looks, and the property trace and handler times that tests
// and measurements ask for. What differs lives behind platform/ and the toolkit (toolkit.h).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corelib/handler_times.h"
#include "corelib/key_binding.h"
#include "corelib/toolkit.h"
#include "platform/shutdown_requests.h"
#include "platform/user_notices.h"
#include "runtime/program.h"

namespace corelib {

// Where the session's services come from: the platform's and the toolkit's own, or a test's.
struct SessionServices {
    std::function<std::expected<std::unique_ptr<platform::ShutdownRequests>, std::string>()> catchShutdownRequests;
    std::function<std::unique_ptr<Toolkit>()> startToolkit;
    std::function<std::unique_ptr<platform::UserNotices>()> openUserNotices;
    std::function<std::expected<std::optional<std::string>, std::string>(std::string_view section,
                                                                         std::string_view key)>
        lookupSetting;
    std::function<std::expected<std::vector<std::string>, std::string>(std::string_view section)> settingNames;
};

// What the session does to the windows once they exist.
struct SessionWindows {
    std::function<void()> closeStartWindow;
    std::function<void(std::vector<KeyBinding>)> setKeyBindings;
};

class Session {
public:
    // Catches shutdown requests, then starts the toolkit. `endNow` is the runtime's own end (the
    // shut-down routine, the windows closed, the process ended); it does not return.
    Session(std::span<const runtime::KeyAction> keyActions, std::function<void()> endNow, SessionServices services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The windows exist: bind keys, show notices, take shutdown requests.
    void attach(SessionWindows windows);

    // Runs one event handler, timed when KORVANE_HANDLER_TIMES=1 asks for it.
    void runHandler(std::uint32_t handler, const std::function<void()>& call);

    // A text property the program has written and the window system has shown.
    void textWritten(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, std::string_view gbk);

    // The program ends: the windows are gone; the session and then the toolkit follow.
    void finish();

private:
    void useConfiguredKeys();
    void onShutdownRequest(const platform::ShutdownRequest& request);

    std::span<const runtime::KeyAction> keyActions_;
    std::function<void()> endNow_;
    SessionServices services_;
    std::unique_ptr<platform::ShutdownRequests> shutdownRequests_;
    std::unique_ptr<Toolkit> toolkit_;
    std::optional<SessionWindows> windows_; // touched on the UI thread only
    std::unique_ptr<platform::UserNotices> notices_;
    bool traceProperties_;
    std::unique_ptr<HandlerTimes> handlerTimes_;
};

} // namespace corelib
