/*
 * Resolves a COM port number to a device path in a fixed order: a live temporary mapping, then a
 * [Ports] entry in the settings, then /dev/ttyS with the number minus one. resolvePort gathers
 * this process's temporary mapping and the loaded settings for deviceForPort; the two short forms
 * drop the error and keep only the path.
 */
#include "serial_devices.h"

#include "device_path.h"
#include "settings_file.h"

namespace platform {

std::expected<PortDevice, std::string> deviceForPort(unsigned port, const SettingsLoad& settings,
                                                     const std::vector<TemporaryPort>& temporary) {
    const auto name = "COM" + std::to_string(port);
    if (port < 1 || port > 255) return std::unexpected(name + ": not a port (COM1 to COM255)");
    // Checked before the settings error, so a settings file that cannot be used does not block a
    // temporary mapping.
    for (const auto& t : temporary)
        if (t.port == port) return PortDevice{t.device, false, t.owner};
    if (!settings) return std::unexpected(name + ": " + settings.error());
    if (*settings) {
        if (auto mapped = findSetting(**settings, "Ports", name)) {
            if (!isUsableDevicePath(*mapped))
                return std::unexpected(name + ": [Ports] " + name + "=" + *mapped +
                                       " is not an absolute device path (blanks are not allowed; a comment "
                                       "goes on a line of its own)");
            return PortDevice{std::move(*mapped), true};
        }
    }
    // For example COM3 becomes /dev/ttyS2.
    return PortDevice{"/dev/ttyS" + std::to_string(port - 1), false};
}

std::expected<PortDevice, std::string> resolvePort(unsigned port) {
    std::vector<TemporaryPort> temporary;
    // An out-of-range port skips the lookup, leaving deviceForPort to report the range error.
    if (port >= 1 && port <= 255) {
        auto live = liveTemporaryPort(port);
        if (!live) return std::unexpected("COM" + std::to_string(port) + ": " + live.error());
        if (*live) temporary.push_back(std::move(**live));
    }
    return deviceForPort(port, loadSettings(), temporary);
}

std::optional<std::string> serialDeviceForPort(unsigned port) {
    auto device = resolvePort(port);
    if (!device) return std::nullopt;
    return std::move(device->path);
}

std::optional<std::string> serialDeviceForPath(std::string_view path) {
    const auto port = parseComPortName(path);
    if (!port) return std::nullopt;
    return serialDeviceForPort(*port);
}

} // namespace platform
