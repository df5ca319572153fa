/*
 * Recognises serial-port device names and renders any window-given path as printable text.
 * parseComPortName strips the four-byte device prefix, folds "COM" and leaves the digits to
 * parsePortNumber; printablePortName strips the same prefix but escapes rather than refuses.
 */
#include "com_port_name.h"

#include "ascii_case.h"

#include <cstdio>

namespace platform {
namespace {

bool startsWithPortPrefix(std::string_view path) {
    // Both separators must agree: a mixed spelling is more likely a typo than a device.
    return path.starts_with("//./") || path.starts_with("\\\\.\\");
}

} // namespace

std::optional<unsigned> parsePortNumber(std::string_view digits) {
    // Three digits at most keep n below 1000, so it cannot overflow; a leading zero refuses
    // "COM01" and "COM0".
    if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
    unsigned n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > 255) return std::nullopt;
    return n;
}

std::optional<unsigned> parseComPortName(std::string_view path) {
    if (!startsWithPortPrefix(path)) return std::nullopt;
    path.remove_prefix(4);
    if (path.size() < 4 || !equalsIgnoringAsciiCase(path.substr(0, 3), "COM")) return std::nullopt;
    return parsePortNumber(path.substr(3));
}

std::string printablePortName(const char* path) {
    if (!path) return "";
    std::string_view name(path);
    if (name.size() >= 4 && (name.starts_with("//./") || name.starts_with("\\\\.\\"))) name.remove_prefix(4);
    std::string out;
    for (const unsigned char c : name.substr(0, 32)) {
        // Control bytes, DEL and above, quotes and backslashes become \xNN, so byte 0x1B prints as
        // \x1B.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (name.size() > 32) out += "...";
    return out;
}

} // namespace platform
