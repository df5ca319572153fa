// Which Linux device stands for a port name such as "//./COM3". The console's port functions and
// the port tool both ask here, so COMn means the same to both.
#pragma once

#include "platform/com_port_name.h"
#include "platform/settings_text.h"
#include "temporary_ports.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PortDevice {
    std::string path;
    bool mapped = false;      // named by a [Ports] entry rather than the default
    pid_t temporaryOwner = 0; // named by the live temporary mapping of this process instead
};

// The device for port n: a live temporary mapping of COM<n> among `temporary` when there is one,
// else the `[Ports]` entry `COM<n>` of `settings`, else /dev/ttyS<n-1>. An error, naming the port,
// when n is out of range, when the settings file cannot be used (its default might be another
// physical port), or when the entry is not a usable absolute device path (no blanks: a comment
// after the path is not taken for part of it).
std::expected<PortDevice, std::string> deviceForPort(unsigned port, const SettingsLoad& settings,
                                                     const std::vector<TemporaryPort>& temporary = {});

// The same with the user's temporary mappings and settings file; an entry for the port in the
// user's own store that cannot be trusted is an error rather than a reason to fall back to the
// file.
std::expected<PortDevice, std::string> resolvePort(unsigned port);

// Short forms: the device path or nothing.
std::optional<std::string> serialDeviceForPort(unsigned port);
std::optional<std::string> serialDeviceForPath(std::string_view path);

} // namespace platform
