// `korvane-scoreboard --map N`: COM<N> names the simulator's line in the settings file while it
// runs, and afterwards the file is as it was (the old entry, or none), also after Ctrl+C or
// SIGTERM. Only that entry is touched; whatever else changes in the file meanwhile stays.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace scoreboard_sim {

class PortMapping {
public:
    // Maps COM<port> to `device` in `file` and arranges for the restore; one mapping at a time.
    static std::expected<std::unique_ptr<PortMapping>, std::string> create(const std::filesystem::path& file,
                                                                           unsigned port, std::string device);
    // Puts the old state back.
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

    // Puts the old state back now; later calls do nothing. A message on standard error when it
    // cannot, or when someone else has mapped the port since (that mapping is then kept).
    void restore();

    const std::filesystem::path& file() const { return file_; }
    // The entry's value before the mapping; nothing when there was none.
    const std::optional<std::string>& previous() const { return previous_; }

private:
    PortMapping(std::filesystem::path file, std::string key, std::string device);
    void watchSignals();

    std::filesystem::path file_;
    std::string key_;
    std::string device_;
    std::optional<std::string> previous_;
    std::optional<std::string> originalText_; // the whole file before, nothing when there was none
    std::string mappedText_;                  // the whole file as the mapping wrote it
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace scoreboard_sim
