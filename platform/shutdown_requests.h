// The system asking the program to end: termination signals on Linux, the end of the user's
// session and console control events on Windows. Each request ends the program as closing its
// main window does, so the program's shut-down closes the port and puts its line back.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct ShutdownRequest {
    std::string what; // "SIGTERM", "the end of the user's session", ...
    // The system may end the process as soon as the handler returns: the program must have
    // ended by then. Such a request comes on the thread that called deliverTo.
    bool endBeforeReturn = false;
};

// Called on a thread of the watcher's own unless endBeforeReturn; must not wait long.
using ShutdownHandler = std::function<void(const ShutdownRequest&)>;

class ShutdownRequests {
public:
    virtual ~ShutdownRequests() = default;

    // From now on each request calls `handler`; one that came before is delivered now. Call
    // once, on the thread that runs the windows.
    virtual void deliverTo(ShutdownHandler handler) = 0;
};

// Starts catching requests, before anything else can be disturbed by one; they wait for
// deliverTo. One at a time.
std::expected<std::unique_ptr<ShutdownRequests>, std::string> catchShutdownRequests();

} // namespace platform
