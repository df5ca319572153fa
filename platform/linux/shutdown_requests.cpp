// SIGTERM, SIGINT and SIGHUP through the signal pipe (termination_signals.h), read by a thread of
// our own so that no toolkit needs to watch a descriptor.
#include "platform/shutdown_requests.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "termination_signals.h"

namespace platform {
namespace {

class SignalRequests final : public ShutdownRequests {
public:
    explicit SignalRequests(int pipe) : pipe_(pipe) {}

    // A reader thread exists only if deliverTo got its eventfd. Writing 1 to that eventfd wakes
    // the poll, so the thread returns before it is joined and the descriptor is closed.
    ~SignalRequests() override {
        if (!reader_.joinable()) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(stop_, &one, sizeof one);
        reader_.join();
        ::close(stop_);
    }

    void deliverTo(ShutdownHandler handler) override {
        // If the eventfd cannot be made, no thread starts and the handler is never called.
        stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stop_ < 0) return;
        // The thread holds `this`, so the destructor's join must come before the members go.
        reader_ = std::thread([this, handler = std::move(handler)] { read(handler); });
    }

private:
    void read(const ShutdownHandler& handler) {
        for (;;) {
            pollfd fds[2] = {{pipe_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The stop descriptor is checked before the pipe, so a pending stop wins over a
            // pending signal.
            if (fds[1].revents) return;
            if (const int number = takeTerminationSignal(pipe_)) {
                // sigabbrev_np gives the name without its prefix, such as "TERM" for SIGTERM, or
                // null for an unknown signal, which is reported as "SIG?".
                const char* name = sigabbrev_np(number);
                handler({std::string("SIG") + (name ? name : "?"), false});
            }
        }
    }

    int pipe_;
    int stop_ = -1;
    std::thread reader_;
};

} // namespace

std::expected<std::unique_ptr<ShutdownRequests>, std::string> catchShutdownRequests() {
    const auto pipe = watchTerminationSignals();
    if (!pipe) return std::unexpected(pipe.error());
    return std::make_unique<SignalRequests>(*pipe);
}

} // namespace platform
