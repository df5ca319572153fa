// How long ReadFile and WriteFile may wait, from the handle's CommTimeouts.
#pragma once

#include "platform/comm_structures.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

struct ReadWait {
    std::optional<std::chrono::milliseconds> total;    // none: no limit on the whole call
    std::optional<std::chrono::milliseconds> interval; // none: no limit between bytes
    bool returnOnFirstBytes = false;                   // once anything has arrived, hand it over
};

// Total = multiplier x count + constant, none when both are 0; interval 0 means none.
// Interval MAXDWORD with both totals 0 gives a zero total: whatever is buffered, at once.
// Interval and multiplier MAXDWORD with a constant strictly between 0 and MAXDWORD: wait up to
// the constant for the first bytes, then return with what is there.
ReadWait readWaitFor(const CommTimeouts& timeouts, std::uint32_t count);

// Multiplier x count + constant; none when both are 0.
std::optional<std::chrono::milliseconds> writeWaitFor(const CommTimeouts& timeouts, std::uint32_t count);

} // namespace platform
