// Which Linux device stands for a port name such as "//./COM3".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The port number of "//./COM<n>" or "\\.\COM<n>", n written 1..255 in decimal without sign or
// leading zeros; "COM" in any case, as the original platform takes it. Nothing else is a port.
std::optional<unsigned> parseComPortName(std::string_view path);

// The device for port n: the `[Ports]` entry `COM<n>` of the settings store when there is one,
// else /dev/ttyS<n-1>. An entry that is not an absolute path names no device.
std::optional<std::string> serialDeviceForPort(unsigned port);

// Both steps; nothing when `path` is no port name or its entry is unusable.
std::optional<std::string> serialDeviceForPath(std::string_view path);

} // namespace platform
