/*
 * Raises a port's total write time-out to the whole-frame floor, but keeps both write fields at 0,
 * meaning no limit.
 */
#include "write_timeout.h"

namespace platform {

COMMTIMEOUTS withWholeFrameWrites(COMMTIMEOUTS asked) {
    const bool unlimited = asked.WriteTotalTimeoutMultiplier == 0 && asked.WriteTotalTimeoutConstant == 0;
    if (!unlimited && asked.WriteTotalTimeoutConstant < wholeFrameWriteMs)
        asked.WriteTotalTimeoutConstant = wholeFrameWriteMs;
    return asked;
}

} // namespace platform
