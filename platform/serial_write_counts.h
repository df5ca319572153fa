// How many port writes went out and how many could not: a line whose far end has stopped reading
// drops frames rather than hold the caller, and this is where that shows.
#pragma once

#include <cstdint>

namespace platform {

struct SerialWriteCounts {
    std::uint64_t whole = 0;   // every byte went out, or is queued to follow before anything else
    std::uint64_t dropped = 0; // nothing went out: the line had no room within the time-out
};

SerialWriteCounts serialWriteCounts();
void countSerialWrite(bool whole);

} // namespace platform
