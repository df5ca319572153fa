// Temporary port mappings: COM<n> stands for a device only as long as the process that made the
// mapping lives. They are kept in the user's runtime directory, never in the settings file, so
// nothing has to be put back however that process ends (SIGKILL included).
//
// One file per port, `COM<n>`, holding `device=<path>` and `pid=<owner>`. The owner holds a lock
// on it that the kernel drops when the owner dies; an entry without that lock counts as absent
// and may be removed by anyone. The directory must belong to the user and be writable by nobody
// else, and no link is followed inside it.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TemporaryPort {
    unsigned port = 0;
    std::string device;
    pid_t owner = 0; // the process that made the mapping
};

// $XDG_RUNTIME_DIR/korvane-timer, or /tmp/korvane-timer-<uid> when XDG_RUNTIME_DIR is unset or
// not absolute.
std::filesystem::path temporaryPortDirectory();

// Why the directory cannot be used (a link, another user's, writable by others, out of reach);
// nothing when it can, or does not exist. Such a directory holds no mapping this user made, so
// it counts as empty; only making a mapping is refused.
std::optional<std::string> temporaryPortDirectoryProblem();

// The live mapping of COM<port>; nothing when there is none. An error when its entry in a
// usable directory cannot be trusted or read.
std::expected<std::optional<TemporaryPort>, std::string> liveTemporaryPort(unsigned port);

// Every live mapping, by port number.
std::expected<std::vector<TemporaryPort>, std::string> liveTemporaryPorts();

// A mapping owned by this process. It ends when this object goes, or with the process.
class TemporaryPortMapping {
public:
    // Maps COM<port> to `device`. Refused, with the owner named, while another live process
    // has the port mapped; stale entries left by dead owners are cleared on the way.
    static std::expected<std::unique_ptr<TemporaryPortMapping>, std::string> create(unsigned port,
                                                                                    const std::string& device);
    ~TemporaryPortMapping();
    TemporaryPortMapping(const TemporaryPortMapping&) = delete;
    TemporaryPortMapping& operator=(const TemporaryPortMapping&) = delete;

    // Ends the mapping now; the error says why its entry could not be removed (the mapping has
    // ended all the same: its lock is gone). Later calls do nothing.
    std::expected<void, std::string> end();

    // Removes the entry with async-signal-safe calls only, for a signal handler that ends the
    // process; 0 or the errno of the failure.
    int removeEntryForSignal() const noexcept;

    const std::filesystem::path& entry() const { return entry_; }

private:
    TemporaryPortMapping(int directory, int file, std::string name, std::filesystem::path entry);
    int directory_;
    int file_; // holds the lock
    std::string name_;
    std::filesystem::path entry_;
};

} // namespace platform
