/*
 * Converts line settings both ways between the program's Dcb record and a termios structure,
 * through one table of bit rates and speed constants. dcbFromTermios reads rate, data bits,
 * parity, stop bits and flow control out of termios, and fills XonLim and XoffLim with fixed
 * values. termiosWithDcb checks every Dcb field it uses, names the first bad one, and only then
 * edits a copy of the caller's termios. Neither function touches a device.
 */
#include "serial_line.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// Both lookups scan this table in order, so a rate missing here is refused by termiosWithDcb and
// reads back as 0 in dcbFromTermios.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 30> speeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

#ifdef CMSPAR
// With CMSPAR, mark and space parity are PARENB plus this bit, with PARODD choosing mark; without
// it the flag is 0, so termiosWithDcb refuses both and dcbFromTermios reads every parity as odd or
// even.
constexpr tcflag_t markSpaceFlag = CMSPAR;
#else
constexpr tcflag_t markSpaceFlag = 0;
#endif

// Every c_cflag bit termiosWithDcb rewrites; all are cleared first, so nothing from the previous
// setting survives.
constexpr tcflag_t lineFlags = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | markSpaceFlag;
constexpr tcflag_t softFlowFlags = IXON | IXOFF | IXANY;

// XonLim/XoffLim have no termios counterpart; these are the values a port reports to the program.
constexpr std::uint16_t reportedXonLim = 2048;
constexpr std::uint16_t reportedXoffLim = 512;

// For example, fieldError("ByteSize", 9, "outside 5..8") gives "ByteSize 9: outside 5..8".
std::string fieldError(const char* field, unsigned value, const char* why) {
    return std::string(field) + " " + std::to_string(value) + ": " + why;
}

} // namespace

std::optional<speed_t> speedForRate(std::uint32_t rate) {
    for (const auto& [r, s] : speeds)
        if (r == rate) return s;
    return std::nullopt;
}

std::optional<std::uint32_t> rateForSpeed(speed_t speed) {
    for (const auto& [r, s] : speeds)
        if (s == speed) return r;
    return std::nullopt;
}

Dcb dcbFromTermios(const termios& line) {
    Dcb dcb{};
    dcb.DCBlength = sizeof(Dcb);
    // A speed not in the table, such as B0, reports a rate of 0.
    dcb.BaudRate = rateForSpeed(cfgetospeed(&line)).value_or(0);

    const bool hardwareFlow = (line.c_cflag & CRTSCTS) != 0;
    // DTR always reads as enabled; RTS reads as handshaking exactly when CRTSCTS is set.
    dcb.flags = dcbFlag::binary | (DTR_CONTROL_ENABLE << dcbFlag::dtrControlShift) |
                ((hardwareFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE) << dcbFlag::rtsControlShift);
    if (line.c_iflag & INPCK) dcb.flags |= dcbFlag::parity;
    if (hardwareFlow) dcb.flags |= dcbFlag::outxCtsFlow;
    if (line.c_iflag & IXON) dcb.flags |= dcbFlag::outX;
    if (line.c_iflag & IXOFF) dcb.flags |= dcbFlag::inX;

    dcb.XonLim = reportedXonLim;
    dcb.XoffLim = reportedXoffLim;
    switch (line.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    if (!(line.c_cflag & PARENB))
        dcb.Parity = NOPARITY;
    else if (line.c_cflag & markSpaceFlag)
        dcb.Parity = (line.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (line.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    // CSTOPB with 5 data bits reads as one and a half stop bits, the same setting termiosWithDcb
    // writes for ONE5STOPBITS.
    if (!(line.c_cflag & CSTOPB))
        dcb.StopBits = ONESTOPBIT;
    else
        dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb.XonChar = static_cast<char>(line.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(line.c_cc[VSTOP]);
    return dcb;
}

std::expected<termios, std::string> termiosWithDcb(const termios& current, const Dcb& dcb) {
    const auto speed = speedForRate(dcb.BaudRate);
    if (!speed) return std::unexpected(fieldError("BaudRate", dcb.BaudRate, "the line has no such speed"));
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return std::unexpected(fieldError("ByteSize", dcb.ByteSize, "outside 5..8"));
    // Values above SPACEPARITY are refused, and so are mark and space (MARKPARITY and up) when the
    // platform has no mark/space bit.
    if (dcb.Parity > SPACEPARITY || (dcb.Parity >= MARKPARITY && markSpaceFlag == 0))
        return std::unexpected(fieldError("Parity", dcb.Parity, "not a parity this line has"));
    if (dcb.StopBits > TWOSTOPBITS) return std::unexpected(fieldError("StopBits", dcb.StopBits, "not 0, 1 or 2"));
    if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5)
        return std::unexpected(fieldError("StopBits", dcb.StopBits, "one and a half stop bits need 5 data bits"));
    if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5)
        return std::unexpected(fieldError("StopBits", dcb.StopBits, "two stop bits need 6 to 8 data bits"));
    // The Xon and Xoff characters are checked only when software flow control is asked for in
    // either direction.
    const bool softFlow = (dcb.flags & (dcbFlag::outX | dcbFlag::inX)) != 0;
    if (softFlow && dcb.XonChar == dcb.XoffChar)
        return std::unexpected(fieldError("XonChar", static_cast<unsigned char>(dcb.XonChar), "equals XoffChar"));

    termios line = current;
    line.c_cflag &= ~lineFlags;
    // CLOCAL and CREAD are always set: modem status lines are ignored and the receiver is enabled.
    line.c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // ByteSize is known to be 5..8 here, so the index is 0..3; for example, 7 picks sizes[2],
    // which is CS7.
    line.c_cflag |= sizes[dcb.ByteSize - 5];
    switch (dcb.Parity) {
    case ODDPARITY: line.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: line.c_cflag |= PARENB; break;
    case MARKPARITY: line.c_cflag |= PARENB | PARODD | markSpaceFlag; break;
    case SPACEPARITY: line.c_cflag |= PARENB | markSpaceFlag; break;
    default: break;
    }
    // With 5 data bits a UART sends CSTOPB as one and a half stop bits.
    if (dcb.StopBits != ONESTOPBIT) line.c_cflag |= CSTOPB;

    const auto rtsControl = (dcb.flags & dcbFlag::rtsControlMask) >> dcbFlag::rtsControlShift;
    // CRTSCTS is a single bit for both directions, so either the CTS output flag or RTS
    // handshaking turns it on.
    if ((dcb.flags & dcbFlag::outxCtsFlow) || rtsControl == RTS_CONTROL_HANDSHAKE) line.c_cflag |= CRTSCTS;
    line.c_iflag &= ~softFlowFlags;
    if (dcb.flags & dcbFlag::outX) line.c_iflag |= IXON;
    if (dcb.flags & dcbFlag::inX) line.c_iflag |= IXOFF;
    // Without software flow, the current start and stop characters are kept as they are.
    if (softFlow) {
        line.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        line.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    }
    cfsetispeed(&line, *speed);
    cfsetospeed(&line, *speed);
    return line;
}

} // namespace platform
