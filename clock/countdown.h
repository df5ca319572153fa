#pragma once

namespace clocks {

// One tick of 时钟1: one tenth off the game clock, or the timer stopped when it stands at zero.
void gameClockTick();
// One tick of 时钟2: the same for the shot clock, which has no minutes.
void shotClockTick();

} // namespace clocks
