/*
 * Turns a BoardState into the strings the two clocks show, plus a same-length string with every
 * digit place lit, to be drawn dim behind the digits. For example, 1 minute 5.3 seconds reads
 * "1:05.3" over "8:88.8", and a shot clock of 5.3 reads " 5.3" over "88.8".
 */
#include "board_texts.h"

#include <cstdio>

namespace scoreboard_sim {

std::string gameClockText(const BoardState& board) {
    char text[32];
    // Seconds are padded to two digits and tenths take one; minutes use as many digits as they
    // need, so 12 minutes widens the text.
    std::snprintf(text, sizeof text, "%d:%02d.%d", board.minutes, board.seconds, board.tenths);
    return text;
}

std::string shotClockText(const BoardState& board) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d.%d", board.shotSeconds, board.shotTenths);
    return text;
}

std::string unlitSegments(const std::string& text) {
    std::string segments = text;
    for (char& c : segments)
        if (c == ' ' || (c >= '0' && c <= '9')) c = '8';
    return segments;
}

} // namespace scoreboard_sim
