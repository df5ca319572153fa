/*
 * Opens the line the scoreboard reads from, either a new pseudo-terminal or a real serial device
 * switched to 19200 baud 8N1 raw, and owns it until destruction. For a pty, the descriptor is the
 * master, the name is the slave's path, and an ExclusiveFlagWatch on the slave is kept if it
 * starts. For a device, the original termios settings are kept and written back by the destructor
 * before it closes the descriptor. The move constructor leaves the source with fd -1 and no pty or
 * saved settings, so the source's destructor does nothing.
 */
#include "board_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/linux/serial_line.h"

namespace scoreboard_sim {
namespace {

// Reads errno when it is called, so it must be called right after the system call that failed,
// before anything else can change errno.
std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

std::expected<BoardLine, std::string> BoardLine::openPseudoTerminal() {
    auto pty = platform::PseudoTerminal::open();
    if (!pty) return std::unexpected(pty.error());
    BoardLine line;
    // The master descriptor stays owned by the PseudoTerminal held in pty_; the destructor leaves
    // it to that object.
    line.fd_ = pty->master();
    line.name_ = pty->slavePath();
    // Without the watch the line still works; only a killed console's flag would stay.
    auto watch = ExclusiveFlagWatch::start(line.name_, pty->slave());
    // A watch that fails to start is only a warning: the line is still returned.
    if (watch)
        line.exclusiveWatch_ = std::move(*watch);
    else
        std::fprintf(stderr, "korvane-scoreboard: %s; a console killed while sending will leave the line busy\n",
                     watch.error().c_str());
    // The pty is moved in last, after its master, slave path and slave descriptor were taken from
    // it.
    line.pty_ = std::move(*pty);
    return line;
}

std::expected<BoardLine, std::string> BoardLine::openDevice(const std::string& path) {
    BoardLine line;
    line.name_ = path;
    // O_NONBLOCK keeps the open from waiting on the line's modem signals, and O_NOCTTY keeps the
    // device from becoming this process's controlling terminal. On every failure below, `line` is
    // destroyed with no pty, so its destructor closes the descriptor.
    line.fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (line.fd_ < 0) return std::unexpected(failed(path));
    termios before{};
    if (!isatty(line.fd_) || tcgetattr(line.fd_, &before) != 0) return std::unexpected(path + ": not a serial line");
    // The same settings the console asks for, made the same way.
    termios raw = before;
    cfmakeraw(&raw);
    // Reads wait for at least one byte, with no inter-byte timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    platform::Dcb dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.Parity = platform::NOPARITY;
    dcb.StopBits = platform::ONESTOPBIT;
    // The line settings go through termiosWithDcb, as the console's do, so both ends get the same
    // termios; a conversion error is returned with the path in front.
    const auto wanted = platform::termiosWithDcb(raw, dcb);
    if (!wanted) return std::unexpected(path + ": " + wanted.error());
    if (tcsetattr(line.fd_, TCSANOW, &*wanted) != 0) return std::unexpected(failed(path + ": setting 19200 8N1"));
    // Set only after the new settings took hold, so a failed setup never writes settings back;
    // isDevice() is also true only from here on.
    line.restore_ = before;
    return line;
}

BoardLine::BoardLine(BoardLine&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pty_(std::exchange(other.pty_, std::nullopt)),
      exclusiveWatch_(std::move(other.exclusiveWatch_)), name_(std::move(other.name_)),
      restore_(std::exchange(other.restore_, std::nullopt)) {}

BoardLine::~BoardLine() {
    // The device's own settings go back before its descriptor is closed; a moved-from line has
    // neither, so it does nothing.
    if (restore_) tcsetattr(fd_, TCSANOW, &*restore_);
    // A pty closes itself; a device is ours to close.
    if (!pty_ && fd_ >= 0) ::close(fd_);
}

} // namespace scoreboard_sim
