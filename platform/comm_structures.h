// The serial-port records the program hands to the port functions, laid out byte for byte as
// the program expects them: the program fills them by offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Line settings. The flags are one plain word with named bits rather than bitfields, so the
// layout does not depend on how a compiler packs bitfields.
struct Dcb {
    std::uint32_t DCBlength;
    std::uint32_t BaudRate;
    std::uint32_t flags;
    std::uint16_t wReserved;
    std::uint16_t XonLim;
    std::uint16_t XoffLim;
    std::uint8_t ByteSize;
    std::uint8_t Parity;
    std::uint8_t StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    std::uint16_t wReserved1;
};
static_assert(sizeof(Dcb) == 28);
static_assert(offsetof(Dcb, flags) == 8);
static_assert(offsetof(Dcb, XonLim) == 14);
static_assert(offsetof(Dcb, ByteSize) == 18);
static_assert(offsetof(Dcb, Parity) == 19);
static_assert(offsetof(Dcb, StopBits) == 20);
static_assert(offsetof(Dcb, XonChar) == 21);
static_assert(offsetof(Dcb, EvtChar) == 25);
static_assert(offsetof(Dcb, wReserved1) == 26);

// Bits of Dcb::flags, lowest first.
namespace dcbFlag {
inline constexpr std::uint32_t binary = 1u << 0;
inline constexpr std::uint32_t parity = 1u << 1;
inline constexpr std::uint32_t outxCtsFlow = 1u << 2;
inline constexpr std::uint32_t outxDsrFlow = 1u << 3;
inline constexpr std::uint32_t dtrControlShift = 4; // two bits
inline constexpr std::uint32_t dtrControlMask = 3u << dtrControlShift;
inline constexpr std::uint32_t dsrSensitivity = 1u << 6;
inline constexpr std::uint32_t txContinueOnXoff = 1u << 7;
inline constexpr std::uint32_t outX = 1u << 8;
inline constexpr std::uint32_t inX = 1u << 9;
inline constexpr std::uint32_t errorChar = 1u << 10;
inline constexpr std::uint32_t null = 1u << 11;
inline constexpr std::uint32_t rtsControlShift = 12; // two bits
inline constexpr std::uint32_t rtsControlMask = 3u << rtsControlShift;
inline constexpr std::uint32_t abortOnError = 1u << 14;
} // namespace dcbFlag

// Values of the two-bit DTR and RTS fields.
inline constexpr std::uint32_t DTR_CONTROL_DISABLE = 0;
inline constexpr std::uint32_t DTR_CONTROL_ENABLE = 1;
inline constexpr std::uint32_t DTR_CONTROL_HANDSHAKE = 2;
inline constexpr std::uint32_t RTS_CONTROL_DISABLE = 0;
inline constexpr std::uint32_t RTS_CONTROL_ENABLE = 1;
inline constexpr std::uint32_t RTS_CONTROL_HANDSHAKE = 2;
inline constexpr std::uint32_t RTS_CONTROL_TOGGLE = 3;

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;

inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

// Time-outs in milliseconds; see ReadFile and WriteFile for how they combine.
struct CommTimeouts {
    std::uint32_t ReadIntervalTimeout;
    std::uint32_t ReadTotalTimeoutMultiplier;
    std::uint32_t ReadTotalTimeoutConstant;
    std::uint32_t WriteTotalTimeoutMultiplier;
    std::uint32_t WriteTotalTimeoutConstant;
};
static_assert(sizeof(CommTimeouts) == 20);

inline constexpr std::uint32_t MAXDWORD = 0xFFFFFFFFu;

// PurgeComm flags.
inline constexpr std::uint32_t PURGE_TXABORT = 0x1;
inline constexpr std::uint32_t PURGE_RXABORT = 0x2;
inline constexpr std::uint32_t PURGE_TXCLEAR = 0x4;
inline constexpr std::uint32_t PURGE_RXCLEAR = 0x8;

} // namespace platform
