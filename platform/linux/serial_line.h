// Line settings between the program's Dcb record and the terminal attributes of a tty.
#pragma once

#include "platform/comm_structures.h"

#include <termios.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace platform {

// The speed constant for a rate in bits per second, for the rates the terminal layer knows
// (50 .. 4000000); nothing for others.
std::optional<speed_t> speedForRate(std::uint32_t rate);
std::optional<std::uint32_t> rateForSpeed(speed_t speed);

// The Dcb describing `line`. Stop bits: CSTOPB reads as two, or as one and a half with five data
// bits, which is what a UART sends for that setting.
Dcb dcbFromTermios(const termios& line);

// `current` with rate, data bits, parity, stop bits and flow control taken from `dcb`, or the
// reason the line cannot take them, naming the field. Not applied here. Parity checking on input
// stays off (fParity is ignored) so bytes arrive unaltered; DSR/DTR handshaking has no termios
// counterpart and is ignored.
std::expected<termios, std::string> termiosWithDcb(const termios& current, const Dcb& dcb);

} // namespace platform
