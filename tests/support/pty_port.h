// A pseudo-terminal standing in for a serial line: its slave side is mapped as a COM port in a
// private settings file, its master side is the scoreboard end the test reads from.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class PtyPort {
public:
    // Maps COM<portNumber> to the pty's slave in a fresh settings file under a temporary
    // XDG_CONFIG_HOME, which stays set for the fixture's life.
    explicit PtyPort(int portNumber);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    // Everything that arrives within `wait`, up to `max` bytes; returns early once `max` came.
    std::vector<std::uint8_t> receive(std::size_t max, std::chrono::milliseconds wait = std::chrono::milliseconds(500));
    // Writes to the line as the far end would.
    void send(const std::vector<std::uint8_t>& bytes);

    // The far end goes away: the slave side then sees a hang-up.
    void hangUp();

private:
    int master_ = -1;
    std::string slavePath_;
    std::filesystem::path configHome_;
    std::string previousConfigHome_;
    bool hadConfigHome_ = false;
};

} // namespace testing_support
