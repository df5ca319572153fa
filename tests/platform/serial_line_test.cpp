// Line settings through GetCommState/SetCommState, checked on the tty itself.
#include "platform/linux/serial_functions.h"
#include "platform/linux/serial_line.h"

#include "pty_port.h"
#include "support/case_names.h"

#include <termios.h>

namespace {

using namespace platform;
using testing_platform::OpenPtyPort;
using testing_platform::PtyPort;

// Builds a Dcb with only the binary flag set, so flow control is off and XonChar and XoffChar are
// zero; each case changes just rate, data bits, parity and stop bits.
Dcb lineDcb(std::uint32_t rate, std::uint8_t bits, std::uint8_t parity, std::uint8_t stop) {
    Dcb d{};
    d.DCBlength = sizeof(Dcb);
    d.BaudRate = rate;
    d.flags = dcbFlag::binary;
    d.ByteSize = bits;
    d.Parity = parity;
    d.StopBits = stop;
    return d;
}

// Fixture over an open pty port; tests compare what GetCommState reports with the attributes read
// back from the slave side.
class LineSettings : public OpenPtyPort {
protected:
    // A failing tcgetattr is recorded as a test failure and the zeroed struct is returned, so
    // later checks on it fail too.
    termios slaveLine() {
        termios t{};
        EXPECT_EQ(::tcgetattr(slave, &t), 0);
        return t;
    }
};

// Before any SetCommState, opening must already have turned off canonical input, echo, signals,
// input translation, software flow and output processing, and enabled the receiver with modem
// lines ignored.
TEST_F(LineSettings, OpenLeavesTheLineRaw) {
    const auto t = slaveLine();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    Dcb d{};
    ASSERT_EQ(GetCommState(handle, &d), 1);
    // d was zeroed, so a length of 28 shows GetCommState fills DCBlength itself.
    EXPECT_EQ(d.DCBlength, 28u);
    EXPECT_TRUE(d.flags & dcbFlag::binary);
    EXPECT_FALSE(d.flags & (dcbFlag::outxCtsFlow | dcbFlag::outX | dcbFlag::inX));
}

// One accepted setting: rate, data bits, parity and stop as Dcb values, each next to the termios
// value (speed, CSIZE bits, parity flags, CSTOPB) it must map to.
struct LineCase {
    std::uint32_t rate;
    speed_t speed;
    std::uint8_t bits;
    tcflag_t size;
    std::uint8_t parity;
    tcflag_t parityFlags;
    std::uint8_t stop;
    bool cstopb;
};
// Bytes are widened to int so they print as numbers, not characters.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.rate << " " << int(c.bits) << " parity " << int(c.parity) << " stop " << int(c.stop);
}

class AcceptedLines : public LineSettings, public ::testing::WithParamInterface<LineCase> {};

// Sets the line, then checks it twice: the Dcb read back must repeat each field, and the tty or
// termiosWithDcb must carry the matching termios bits.
TEST_P(AcceptedLines, ReadBackAndReachTheTty) {
    const auto& c = GetParam();
    const auto wanted = lineDcb(c.rate, c.bits, c.parity, c.stop);
    // The last error is printed so a case refused by mistake shows which code came back.
    ASSERT_EQ(SetCommState(handle, &wanted), 1) << "error " << lastError();

    Dcb got{};
    ASSERT_EQ(GetCommState(handle, &got), 1);
    EXPECT_EQ(got.BaudRate, c.rate);
    EXPECT_EQ(got.ByteSize, c.bits);
    EXPECT_EQ(got.Parity, c.parity);
    EXPECT_EQ(got.StopBits, c.stop);

    // A pty keeps rate and stop bits but forces 8 data bits without parity, so those two are
    // checked on the attributes the port would give any other tty.
    const auto t = slaveLine();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
    const auto mapped = termiosWithDcb(t, wanted);
    ASSERT_TRUE(mapped.has_value()) << mapped.error();
    EXPECT_EQ(mapped->c_cflag & CSIZE, c.size);
    EXPECT_EQ(mapped->c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ((mapped->c_cflag & CSTOPB) != 0, c.cstopb);
    // The mapping must keep the receiver on and modem lines ignored, as opening set them, whatever
    // the line settings.
    EXPECT_EQ(mapped->c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
}

// The cases cover five parity kinds, data bits from 5 to 8, all three stop settings and rates from
// 50 to 4000000.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedLines,
    ::testing::Values(LineCase{19200, B19200, 8, CS8, NOPARITY, 0, ONESTOPBIT, false},
                      LineCase{9600, B9600, 7, CS7, EVENPARITY, PARENB, TWOSTOPBITS, true},
                      LineCase{115200, B115200, 8, CS8, ODDPARITY, PARENB | PARODD, ONESTOPBIT, false},
                      LineCase{50, B50, 6, CS6, NOPARITY, 0, TWOSTOPBITS, true},
                      LineCase{4000000, B4000000, 8, CS8, NOPARITY, 0, ONESTOPBIT, false},
                      // A UART sends CSTOPB with five data bits as one and a half stop bits.
                      LineCase{300, B300, 5, CS5, NOPARITY, 0, ONE5STOPBITS, true},
                      LineCase{1200, B1200, 7, CS7, MARKPARITY, PARENB | PARODD | CMSPAR, ONESTOPBIT, false},
                      LineCase{2400, B2400, 7, CS7, SPACEPARITY, PARENB | CMSPAR, ONESTOPBIT, false}),
    testing_support::namedBy([](const LineCase& c) {
        // The parity value indexes the literal to pick one letter, giving names built from rate,
        // data bits, that letter and the stop value.
        return std::to_string(c.rate) + "_" + std::to_string(c.bits) + "NOEMS"[c.parity] + "_stop" +
               std::to_string(c.stop);
    }));

// Turning flow control on must set hardware and software flow bits on the tty and read back; then
// a Dcb with only the binary flag must clear them again, so SetCommState is shown to rewrite these
// bits, not only add them.
TEST_F(LineSettings, FlowControlReachesTheTty) {
    auto d = lineDcb(9600, 8, NOPARITY, ONESTOPBIT);
    d.flags |= dcbFlag::outxCtsFlow | dcbFlag::outX | dcbFlag::inX;
    // The two characters differ, since equal ones with outX set are refused (see xonEqualsXoff).
    d.XonChar = 0x11;
    d.XoffChar = 0x13;
    ASSERT_EQ(SetCommState(handle, &d), 1) << "error " << lastError();
    auto t = slaveLine();
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    Dcb got{};
    ASSERT_EQ(GetCommState(handle, &got), 1);
    EXPECT_TRUE(got.flags & dcbFlag::outxCtsFlow);
    EXPECT_TRUE(got.flags & dcbFlag::outX);

    d.flags = dcbFlag::binary;
    ASSERT_EQ(SetCommState(handle, &d), 1);
    t = slaveLine();
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
}

// A Dcb that SetCommState must refuse, with the field name its refusal message has to contain.
struct RefusedCase {
    const char* name;
    Dcb dcb;
    const char* field; // the message names it
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedLines : public LineSettings, public ::testing::WithParamInterface<RefusedCase> {};

// Sets a known 9600 8N1 line first; the refused Dcb must then leave both the Dcb read back and the
// tty on that line, and termiosWithDcb must refuse the same Dcb naming the field. Rates 12345 and
// 14400 have no termios speed constant.
TEST_P(RefusedLines, FailAndChangeNothing) {
    const auto& c = GetParam();
    const auto before = lineDcb(9600, 8, NOPARITY, ONESTOPBIT);
    ASSERT_EQ(SetCommState(handle, &before), 1);

    // Clearing the last error makes sure ERROR_INVALID_PARAMETER below comes from this call.
    setLastError(0);
    EXPECT_EQ(SetCommState(handle, &c.dcb), 0);
    EXPECT_EQ(lastError(), ERROR_INVALID_PARAMETER);

    Dcb after{};
    ASSERT_EQ(GetCommState(handle, &after), 1);
    EXPECT_EQ(after.BaudRate, 9600u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, ONESTOPBIT);
    const auto t = slaveLine();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    // CS8 alone shows that no parity and one stop bit survived as well as 8 data bits.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));

    termios current{};
    ::tcgetattr(slave, &current);
    const auto why = termiosWithDcb(current, c.dcb);
    ASSERT_FALSE(why.has_value());
    EXPECT_NE(why.error().find(c.field), std::string::npos) << why.error();
}

// Each differs from the line in force by its rate too, so a rate applied early would show.
INSTANTIATE_TEST_SUITE_P(
    Combinations, RefusedLines,
    ::testing::Values(RefusedCase{"oneAndHalfStopWithEightBits", lineDcb(57600, 8, NOPARITY, ONE5STOPBITS), "StopBits"},
                      RefusedCase{"oneAndHalfStopWithSixBits", lineDcb(57600, 6, NOPARITY, ONE5STOPBITS), "StopBits"},
                      RefusedCase{"twoStopWithFiveBits", lineDcb(57600, 5, NOPARITY, TWOSTOPBITS), "StopBits"},
                      RefusedCase{"stopBitsThree", lineDcb(57600, 8, NOPARITY, 3), "StopBits"},
                      RefusedCase{"nineDataBits", lineDcb(57600, 9, NOPARITY, ONESTOPBIT), "ByteSize"},
                      RefusedCase{"fourDataBits", lineDcb(57600, 4, NOPARITY, ONESTOPBIT), "ByteSize"},
                      RefusedCase{"parityFive", lineDcb(57600, 8, 5, ONESTOPBIT), "Parity"},
                      RefusedCase{"rateWithoutSpeed", lineDcb(12345, 8, NOPARITY, ONESTOPBIT), "BaudRate"},
                      RefusedCase{"rate14400", lineDcb(14400, 8, NOPARITY, ONESTOPBIT), "BaudRate"},
                      RefusedCase{"rateZero", lineDcb(0, 8, NOPARITY, ONESTOPBIT), "BaudRate"},
                      RefusedCase{"xonEqualsXoff",
                                  [] {
                                      auto d = lineDcb(57600, 8, NOPARITY, ONESTOPBIT);
                                      // Software output flow is switched on so the equal Xon and
                                      // Xoff characters are in use.
                                      d.flags |= dcbFlag::outX;
                                      d.XonChar = d.XoffChar = 0x11;
                                      return d;
                                  }(),
                                  "XonChar"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
