// The board in a window, fed from the line until the window closes or the time is up.
#pragma once

#include "board_line.h"
#include "frame_reader.h"
#include "options.h"

namespace scoreboard_sim {

// Needs a display. 0 once the window has closed or the seconds have passed.
int runDisplay(const Options& options, const BoardLine& line, FrameReader& reader);

} // namespace scoreboard_sim
