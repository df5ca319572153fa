// Opening a serial device the way the console's port functions do, and the same check without
// keeping the device: the port tool's probe must say what the console would meet.
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace platform {

enum class DeviceProblem { missing, noAccess, busy, notATerminal, failed };

struct DeviceFailure {
    DeviceProblem problem;
    int error = 0; // the errno behind it, 0 when there is none
};

// Opens `device` read/write, non-blocking, without making it the controlling terminal, checks
// that it is a terminal and takes its exclusive lock (flock, which also holds against root and
// across processes). The descriptor, locked, or why not.
std::expected<int, DeviceFailure> openClaimedDevice(const std::string& device);

// What openClaimedDevice would meet now. The device is closed again at once and its line
// settings are not touched; nothing when it could be opened.
std::optional<DeviceFailure> probeDevice(const std::string& device);

// "missing", "no access (join group dialout)" (the device's group), "busy", ...
std::string describeDeviceFailure(const std::string& device, const DeviceFailure& failure);

} // namespace platform
