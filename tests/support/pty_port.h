// A pseudo-terminal standing in for a serial line: its slave side is mapped as a COM port in a
// private settings file, its master side is the scoreboard end the test reads from.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/pseudo_terminal.h"
#include "private_settings.h"

namespace testing_support {

class PtyPort {
public:
    // Maps COM<portNumber> to the pty's slave in the settings file of a private XDG_CONFIG_HOME,
    // which stays set for the fixture's life.
    explicit PtyPort(int portNumber);

    const std::string& slavePath() const { return pty_.slavePath(); }

    // Everything that arrives within `wait`, up to `max` bytes; returns early once `max` came.
    std::vector<std::uint8_t> receive(std::size_t max, std::chrono::milliseconds wait = std::chrono::milliseconds(500));
    // Writes to the line as the far end would.
    void send(const std::vector<std::uint8_t>& bytes);

    // The far end goes away: the slave side then sees a hang-up.
    void hangUp() { pty_.closeMaster(); }

private:
    static platform::PseudoTerminal openPty();
    platform::PseudoTerminal pty_;
    PrivateSettings settings_;
};

} // namespace testing_support
