/*
 * Fakes a serial line with a pseudo-terminal: the program under test opens the slave path named in
 * the private settings file, while the test reads and writes the master with time-limited polls.
 */
#include "pty_port.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

// An open failure becomes an exception carrying the platform's error text.
platform::PseudoTerminal PtyPort::openPty() {
    auto pty = platform::PseudoTerminal::open();
    if (!pty) throw std::runtime_error(pty.error());
    // The test needs only the master; the program under test opens the slave by its path.
    pty->closeSlave();
    return std::move(*pty);
}

// Members are built in declaration order, so the pty exists and settings_ has already redirected
// XDG_CONFIG_HOME before the body writes the mapping; port 3 writes the COM3 entry under [Ports]
// pointing at the slave path.
PtyPort::PtyPort(int portNumber) : pty_(openPty()) {
    settings_.write("[Ports]\nCOM" + std::to_string(portNumber) + "=" + pty_.slavePath() + "\n");
}

std::vector<std::uint8_t> PtyPort::receive(std::size_t max, std::chrono::milliseconds wait) {
    std::vector<std::uint8_t> got;
    // The deadline is fixed once, and each poll waits only the time still left, so a slow trickle
    // of bytes cannot stretch the total past `wait`.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // After hangUp the master is closed and the loop returns at once with nothing read.
    while (got.size() < max && pty_.master() >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{pty_.master(), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        // A poll interrupted by a signal is retried; a timeout, an error or no readable data ends
        // the read with whatever came.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buffer[256];
        // Each read asks for no more than the room left under `max`, so with max 10 and 4 bytes
        // already kept it reads at most 6.
        const auto n = read(pty_.master(), buffer, std::min(sizeof buffer, max - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

void PtyPort::send(const std::vector<std::uint8_t>& bytes) {
    // A short write counts as a failure just like an error.
    if (write(pty_.master(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write to the pty master failed");
}

} // namespace testing_support
