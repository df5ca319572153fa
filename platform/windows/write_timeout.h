// The write time-out a port gets on Windows.
#pragma once

#include <windows.h>

namespace platform {

// A non-overlapped WriteFile to a real UART returns only once the bytes have left it: 9 bytes at
// 19200 baud take 4.7 ms. The program asks for a total write time-out of 1 ms, which would cut
// every frame there, so a total below the floor is raised to it. 50 ms lets a whole frame leave
// down to 2400 baud and still costs the window thread less than half a tick on a stalled line.
inline constexpr DWORD wholeFrameWriteMs = 50;

// The time-outs as asked, with the total write time-out at least the floor. Both write fields 0
// mean no limit at all, which is kept.
COMMTIMEOUTS withWholeFrameWrites(COMMTIMEOUTS asked);

} // namespace platform
