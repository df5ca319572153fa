/*
 * Turns a port name into a device path in two steps. The name is parsed to a number from 1 to 255,
 * and that number is looked up under `[Ports]` in the settings, with /dev/ttyS<n-1> as the
 * fallback.
 */
#include "serial_devices.h"

#include "settings_store.h"

namespace platform {
namespace {

bool startsWithPortPrefix(std::string_view path) {
    // Both separators must agree: a mixed spelling is more likely a typo than a device.
    return path.starts_with("//./") || path.starts_with("\\\\.\\");
}

bool equalsIgnoringCase(std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != upper[i]) return false;
    }
    return true;
}

} // namespace

std::optional<unsigned> parseComPortName(std::string_view path) {
    if (!startsWithPortPrefix(path)) return std::nullopt;
    path.remove_prefix(4);
    // After the four-byte prefix, at least "COM" and one digit must remain, so digits.front()
    // below never reads an empty view.
    if (path.size() < 4 || !equalsIgnoringCase(path.substr(0, 3), "COM")) return std::nullopt;
    const auto digits = path.substr(3);
    // Allowing at most three digits keeps n below 1000, so the sum cannot overflow. A leading '0'
    // rejects both "COM0" and "COM03". For example, "//./com12" gives 12.
    if (digits.size() > 3 || digits.front() == '0') return std::nullopt;
    unsigned n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > 255) return std::nullopt;
    return n;
}

std::optional<std::string> serialDeviceForPort(unsigned port) {
    if (port < 1 || port > 255) return std::nullopt;
    const auto key = "COM" + std::to_string(port);
    if (const auto mapped = readSetting("Ports", key)) {
        // An entry that is present but empty or relative gives nothing; it does not fall back to
        // the default device.
        if (mapped->empty() || mapped->front() != '/') return std::nullopt;
        return *mapped;
    }
    // Port 1 maps to /dev/ttyS0 and port 3 to /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::optional<std::string> serialDeviceForPath(std::string_view path) {
    const auto port = parseComPortName(path);
    if (!port) return std::nullopt;
    return serialDeviceForPort(*port);
}

} // namespace platform
