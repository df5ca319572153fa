// A pseudo-terminal pair with its slave side raw, so bytes pass untouched: what stands in for a
// serial line where there is no cable, for the scoreboard simulator and for the tests alike.
#pragma once

#include <expected>
#include <string>

namespace platform {

class PseudoTerminal {
public:
    // The master is non-blocking; both ends close on exec.
    static std::expected<PseudoTerminal, std::string> open();

    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    int master() const { return master_; }
    int slave() const { return slave_; } // -1 once closed
    const std::string& slavePath() const { return slavePath_; }

    // The far end goes away: whoever has the slave open then sees a hang-up.
    void closeMaster();
    // Keeping the slave open keeps the line up while nobody else has it open.
    void closeSlave();

private:
    PseudoTerminal() = default;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace platform
