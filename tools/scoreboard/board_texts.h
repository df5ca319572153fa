// What the board's digits read for a frame, and the unlit segments behind them.
#pragma once

#include <string>

#include "frame_decoder.h"

namespace scoreboard_sim {

// "1:10.0": minutes as many digits as they need, seconds two, one tenth.
std::string gameClockText(const BoardState& board);
// "14.0", " 5.3": two places for the seconds, a blank where a board leaves a leading zero dark.
std::string shotClockText(const BoardState& board);
// Every digit place of `text` as an "8" (all segments), separators kept: drawn dim beneath the
// digits, as a board's unlit segments show.
std::string unlitSegments(const std::string& text);

} // namespace scoreboard_sim
