#include "exclusive_flag_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace scoreboard_sim {

std::expected<std::unique_ptr<ExclusiveFlagWatch>, std::string> ExclusiveFlagWatch::start(const std::string& path,
                                                                                          int slave) {
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (events < 0) return std::unexpected(std::string("inotify: ") + std::strerror(errno));
    // A close of a descriptor opened through the name: ours is never closed while this runs.
    if (::inotify_add_watch(events, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        const std::string message = "watching " + path + ": " + std::strerror(errno);
        ::close(events);
        return std::unexpected(message);
    }
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    if (stop < 0) {
        ::close(events);
        return std::unexpected(std::string("eventfd: ") + std::strerror(errno));
    }
    return std::unique_ptr<ExclusiveFlagWatch>(new ExclusiveFlagWatch(events, stop, slave));
}

ExclusiveFlagWatch::ExclusiveFlagWatch(int events, int stop, int slave)
    : events_(events), stop_(stop), slave_(slave), thread_([this] { run(); }) {}

void ExclusiveFlagWatch::run() const {
    for (;;) {
        pollfd fds[2] = {{events_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        alignas(inotify_event) char buffer[4096];
        bool closed = false;
        ssize_t n;
        while ((n = ::read(events_, buffer, sizeof buffer)) > 0) closed = true;
        // Whoever set the flag has closed the line, or someone else has and the flag is no
        // one's: either way the next user of the port must be able to open it.
        if (closed) ::ioctl(slave_, TIOCNXCL);
    }
}

ExclusiveFlagWatch::~ExclusiveFlagWatch() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(events_);
    ::close(stop_);
}

} // namespace scoreboard_sim
