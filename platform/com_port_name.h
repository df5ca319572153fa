// Which texts name a serial port: "COM" and a number 1 to 255, behind the device prefix. The one
// rule for every platform, so text typed into the window never becomes any other path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A port number written 1..255 in decimal without sign, blanks or leading zeros.
std::optional<unsigned> parsePortNumber(std::string_view digits);

// The port number of "//./COM<n>" or "\\.\COM<n>"; "COM" in any case, as the program may
// spell it. Nothing else is a port.
std::optional<unsigned> parseComPortName(std::string_view path);

// The name as the window gave it, without the device prefix, cut short and with unprintable
// bytes, quotes and backslashes escaped, so that typed text cannot play tricks on a terminal.
std::string printablePortName(const char* path);

} // namespace platform
