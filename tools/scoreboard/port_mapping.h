// `korvane-scoreboard --map N`: COM<N> names the simulator's line only while the simulator runs.
// The mapping is a temporary one (see platform/linux/temporary_ports.h): the settings file is never
// written, and the mapping ends with the process however it ends. On an end signal its entry is
// removed at once rather than left for the next one to clear.
#pragma once

#include "platform/linux/temporary_ports.h"

#include <expected>
#include <memory>
#include <string>

namespace scoreboard_sim {

class PortMapping {
public:
    // Maps COM<port> to `device`; one mapping per process.
    static std::expected<std::unique_ptr<PortMapping>, std::string> create(unsigned port, const std::string& device);
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

    // Ends the mapping; the error says what could not be cleaned up.
    std::expected<void, std::string> end();

    const std::filesystem::path& entry() const { return mapping_->entry(); }

private:
    explicit PortMapping(std::unique_ptr<platform::TemporaryPortMapping> mapping);
    void restoreSignals();
    std::unique_ptr<platform::TemporaryPortMapping> mapping_;
};

} // namespace scoreboard_sim
