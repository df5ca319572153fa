/*
 * Turns a handle's CommTimeouts and a byte count into the waits a read or a write may take.
 * readWaitFor picks one of three read cases. Both functions share totalFor, which computes the
 * limit as multiplier times count plus constant.
 */
#include "serial_timeouts.h"

namespace platform {
namespace {

// Beyond this a limit is no limit, and deadlines built from it cannot overflow the clock.
constexpr std::uint64_t longestLimitMs = 100ull * 365 * 24 * 3600 * 1000;

// For example, multiplier 10, constant 100 and count 50 give 600 ms.
std::optional<std::chrono::milliseconds> totalFor(std::uint32_t multiplier, std::uint32_t constant,
                                                  std::uint32_t count) {
    if (multiplier == 0 && constant == 0) return std::nullopt;
    // At most (2^32-1) * 2^32, so the sum fits 64 bits.
    const std::uint64_t ms = std::uint64_t{multiplier} * count + constant;
    // A limit of about a hundred years or more counts as no limit at all.
    if (ms > longestLimitMs) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

} // namespace

ReadWait readWaitFor(const CommTimeouts& t, std::uint32_t count) {
    ReadWait wait;
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
        wait.total = std::chrono::milliseconds(0);
        return wait;
    }
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
        t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD) {
        wait.total = std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
        wait.returnOnFirstBytes = true;
        return wait;
    }
    // The general case is a total limit, plus an interval limit unless ReadIntervalTimeout is 0.
    wait.total = totalFor(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, count);
    if (t.ReadIntervalTimeout != 0) wait.interval = std::chrono::milliseconds(t.ReadIntervalTimeout);
    return wait;
}

std::optional<std::chrono::milliseconds> writeWaitFor(const CommTimeouts& t, std::uint32_t count) {
    return totalFor(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, count);
}

} // namespace platform
