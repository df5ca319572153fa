#include "termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

int writeEnd = -1;

void onSignal(int number) {
    const int saved = errno; // the interrupted code may be looking at errno
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already says that a signal came.
    [[maybe_unused]] const auto n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

std::expected<int, std::string> watchTerminationSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::unexpected(std::string("cannot watch for signals: ") + std::strerror(errno));
    writeEnd = ends[1];
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // every other call goes on as if nothing had happened
        ::sigaction(number, &action, nullptr);
    }
    return ends[0];
}

int takeTerminationSignal(int fd) {
    int first = 0;
    unsigned char bytes[16];
    for (;;) {
        const auto n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return first;
        if (!first) first = bytes[0];
    }
}

} // namespace platform
