// Line settings and time-outs as the program hands them to the serial functions: any Dcb record
// over any current line, any CommTimeouts record and byte count.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz/finding.h"
#include "platform/linux/serial_line.h"
#include "platform/linux/serial_timeouts.h"

using fuzzing::requireHolds;
using namespace platform;

namespace {

// Takes the next `size` bytes, zeros once the input runs out.
class Input {
public:
    // take zero-fills out first, then copies at most what is left; e.g. with 3 bytes left, a
    // 4-byte take gets those 3 and one zero, and at_ never passes size_.
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void take(void* out, std::size_t size) {
        std::memset(out, 0, size);
        const std::size_t n = std::min(size, size_ - at_);
        if (n > 0) std::memcpy(out, data_ + at_, n);
        at_ += n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// Speeds are compared through cfgetispeed and cfgetospeed rather than a field, since where termios
// keeps the speed differs between C libraries.
bool sameLine(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// DCBlength and fields not named here take no part, so two reads of one line compare equal
// whatever those hold.
bool sameSettings(const Dcb& a, const Dcb& b) {
    return a.BaudRate == b.BaudRate && a.ByteSize == b.ByteSize && a.Parity == b.Parity && a.StopBits == b.StopBits &&
           a.flags == b.flags && a.XonChar == b.XonChar && a.XoffChar == b.XoffChar;
}

void checkLine(const termios& current, const Dcb& dcb) {
    auto applied = termiosWithDcb(current, dcb);
    if (!applied) {
        requireHolds(!applied.error().empty(), "a refused Dcb names the field");
        return;
    }
    const Dcb read = dcbFromTermios(*applied);
    requireHolds(read.BaudRate == dcb.BaudRate, "an accepted rate reads back");
    requireHolds(read.ByteSize == dcb.ByteSize, "accepted data bits read back");
    requireHolds(read.Parity == dcb.Parity, "an accepted parity reads back");
    requireHolds(read.StopBits == dcb.StopBits, "accepted stop bits read back");
    requireHolds(((read.flags ^ dcb.flags) & (dcbFlag::outX | dcbFlag::inX)) == 0, "software flow control reads back");
    // Either CTS output flow or RTS handshake counts as asking for hardware flow; the read-back
    // line must then have outxCtsFlow set, and clear when neither is asked.
    const bool hardwareFlow = (dcb.flags & dcbFlag::outxCtsFlow) || ((dcb.flags & dcbFlag::rtsControlMask) >>
                                                                     dcbFlag::rtsControlShift) == RTS_CONTROL_HANDSHAKE;
    requireHolds(((read.flags & dcbFlag::outxCtsFlow) != 0) == hardwareFlow, "hardware flow control reads back");
    // Xon and Xoff characters are compared only with software flow on, so without it they may read
    // back changed.
    if (dcb.flags & (dcbFlag::outX | dcbFlag::inX))
        requireHolds(read.XonChar == dcb.XonChar && read.XoffChar == dcb.XoffChar, "flow characters read back");
    requireHolds((applied->c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD), "the line ignores modem lines and reads");
    requireHolds(cfgetispeed(&*applied) == cfgetospeed(&*applied), "both directions run at one speed");
    // Settings only: input, output and local modes other than flow control are left alone.
    requireHolds((applied->c_iflag & ~tcflag_t{IXON | IXOFF | IXANY}) ==
                     (current.c_iflag & ~tcflag_t{IXON | IXOFF | IXANY}),
                 "input modes other than flow control are kept");
    requireHolds(applied->c_oflag == current.c_oflag && applied->c_lflag == current.c_lflag, "other modes are kept");

    // What a line reports, applied again, changes nothing.
    auto again = termiosWithDcb(*applied, read);
    // Applying what was read back must succeed and give an identical line, so after one round
    // reading and applying reach a fixed point.
    requireHolds(again.has_value(), "the settings a line reports are accepted");
    requireHolds(sameLine(*again, *applied), "the settings a line reports leave it as it is");
    requireHolds(sameSettings(dcbFromTermios(*again), read), "reading is stable");
}

void checkWait(std::optional<std::chrono::milliseconds> wait, std::uint32_t multiplier, std::uint32_t constant,
               std::uint32_t count, const char* what) {
    using namespace std::chrono;
    // Computed in 128 bits so multiplier times count plus constant cannot wrap; e.g. 10 x 9 + 100
    // = 190 ms.
    const unsigned __int128 exact = static_cast<unsigned __int128>(multiplier) * count + constant;
    // 100 years in milliseconds, 3,153,600,000,000 ignoring leap days; a missing wait is allowed
    // only when both words are zero or the exact total exceeds this.
    const unsigned __int128 hundredYears = 100ull * 365 * 24 * 3600 * 1000;
    if (!wait) {
        requireHolds((multiplier == 0 && constant == 0) || exact > hundredYears, what);
        return;
    }
    // count() is signed, so it is checked non-negative before the widening comparison with the
    // exact total.
    requireHolds(wait->count() >= 0 && static_cast<unsigned __int128>(wait->count()) == exact, what);
    // A deadline built from any limit fits the clock.
    requireHolds(*wait <= duration_cast<milliseconds>(steady_clock::time_point::max() - steady_clock::now()),
                 "a deadline from a time-out cannot overflow");
}

void checkTimeouts(const CommTimeouts& t, std::uint32_t count) {
    const ReadWait read = readWaitFor(t, count);
    if (read.interval)
        requireHolds(read.interval->count() > 0 && read.interval->count() == t.ReadIntervalTimeout,
                     "the interval is the one asked for");
    // Three read cases: a MAXDWORD interval with both total words zero returns at once;
    // returnOnFirstBytes may come only from the two MAXDWORD words and must carry a limit strictly
    // between 0 and MAXDWORD ms; anything else follows the multiplier formula.
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
        requireHolds(read.total == std::chrono::milliseconds(0) && !read.returnOnFirstBytes, "return at once");
    } else if (read.returnOnFirstBytes) {
        requireHolds(t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD,
                     "only the two MAXDWORD words ask for the first bytes");
        requireHolds(read.total && read.total->count() > 0 && read.total->count() < MAXDWORD,
                     "waiting for the first bytes has a limit");
    } else {
        checkWait(read.total, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, count,
                  "the read total is multiplier x count + constant");
        // In the formula case an interval of 0 means no interval, and any other value must come
        // back as an interval of that many ms, as checked above.
        requireHolds(read.interval.has_value() == (t.ReadIntervalTimeout != 0), "interval 0 means none");
    }
    checkWait(writeWaitFor(t, count), t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, count,
              "the write total is multiplier x count + constant");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    Dcb dcb;
    input.take(&dcb, sizeof dcb);
    CommTimeouts timeouts;
    input.take(&timeouts, sizeof timeouts);
    std::uint32_t count;
    // The fields are taken in the order make_seeds writes them: Dcb, CommTimeouts, count, then the
    // raw termios and one speed byte.
    input.take(&count, sizeof count);
    // The line as it was before: flags and characters from the input, a known speed.
    termios current;
    input.take(&current, sizeof current);
    std::uint8_t speedIndex;
    input.take(&speedIndex, 1);
    // speedIndex picks one of six rates modulo 6, e.g. 3 or 9 both give 19200; the raw speed bits
    // from the input are overwritten, so current always has a speed from this list.
    static constexpr std::uint32_t rates[] = {50, 1200, 9600, 19200, 115200, 4000000};
    cfsetispeed(&current, *speedForRate(rates[speedIndex % std::size(rates)]));
    cfsetospeed(&current, *speedForRate(rates[speedIndex % std::size(rates)]));

    checkLine(current, dcb);
    checkTimeouts(timeouts, count);
    // A Dcb taken from any line is one the line layer understands when applied back.
    const Dcb reported = dcbFromTermios(current);
    if (auto applied = termiosWithDcb(current, reported))
        requireHolds(sameSettings(dcbFromTermios(*applied), reported), "a line's own settings read back unchanged");
    return 0;
}
