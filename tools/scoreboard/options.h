// The scoreboard's command line.
#pragma once

#include <expected>
#include <span>
#include <string>

namespace scoreboard_sim {

struct Options {
    int mapPort = 0;      // --map N: COM<N> names the pseudo-terminal while this runs
    std::string device;   // --device PATH: read a real serial line instead of a pseudo-terminal
    double seconds = 0;   // --seconds S: stop after S seconds; 0 runs until stopped
    bool quiet = false;   // --quiet: no line per frame, only the summary
    bool display = false; // --display: show the board in a window
    bool help = false;
};

// The arguments after the program's name; the error names the offending argument.
std::expected<Options, std::string> parseOptions(std::span<const char* const> args);

extern const char* const usageText;

} // namespace scoreboard_sim
