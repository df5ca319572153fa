// The line the scoreboard listens on: a pseudo-terminal of its own, or a real serial device set
// to the console's line settings.
#pragma once

#include <termios.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "exclusive_flag_watch.h"
#include "platform/linux/pseudo_terminal.h"

namespace scoreboard_sim {

class BoardLine {
public:
    // Its slave side stays open here as well, so the master never reads a hang-up between two
    // runs of the console; the exclusive flag a console leaves on it is cleared when the console
    // closes it, also when the console is killed.
    static std::expected<BoardLine, std::string> openPseudoTerminal();
    // 19200 baud, 8 data bits, no parity, one stop bit, raw; the device's own settings come back
    // when the line closes.
    static std::expected<BoardLine, std::string> openDevice(const std::string& path);

    BoardLine(BoardLine&& other) noexcept;
    BoardLine& operator=(BoardLine&&) = delete;
    ~BoardLine();

    int fd() const { return fd_; }
    // The device a console opens: the pty's slave, or the device given.
    const std::string& name() const { return name_; }
    bool isDevice() const { return restore_.has_value(); }

private:
    BoardLine() = default;
    int fd_ = -1; // the pty's master, or the device
    std::optional<platform::PseudoTerminal> pty_;
    std::unique_ptr<ExclusiveFlagWatch> exclusiveWatch_; // uses pty_'s slave: declared after it
    std::string name_;
    std::optional<termios> restore_;
};

} // namespace scoreboard_sim
