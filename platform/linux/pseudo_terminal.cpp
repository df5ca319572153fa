/*
 * Opens a pseudo-terminal pair in raw mode and owns both descriptors, closing them on destruction
 * or on assignment. Moves leave the source at -1, so only one object ever closes a given
 * descriptor.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

std::expected<PseudoTerminal, std::string> PseudoTerminal::open() {
    PseudoTerminal pty;
    char name[256] = {};
    if (::openpty(&pty.master_, &pty.slave_, name, nullptr, nullptr) != 0)
        return std::unexpected(std::string("openpty: ") + std::strerror(errno));
    pty.slavePath_ = name;
    // Raw mode on the slave passes bytes through without echo or line editing.
    termios raw{};
    ::tcgetattr(pty.slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave_, TCSANOW, &raw);
    // Close-on-exec on both ends keeps them out of child processes; only the master is made
    // non-blocking, so a read on it returns at once when nothing is waiting.
    for (const int fd : {pty.master_, pty.slave_}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(pty.master_, F_SETFL, ::fcntl(pty.master_, F_GETFL) | O_NONBLOCK);
    return pty;
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)), slave_(std::exchange(other.slave_, -1)),
      slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    if (this != &other) {
        closeMaster();
        closeSlave();
        master_ = std::exchange(other.master_, -1);
        slave_ = std::exchange(other.slave_, -1);
        slavePath_ = std::move(other.slavePath_);
    }
    return *this;
}

PseudoTerminal::~PseudoTerminal() {
    closeSlave();
    closeMaster();
}

void PseudoTerminal::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PseudoTerminal::closeSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

} // namespace platform
