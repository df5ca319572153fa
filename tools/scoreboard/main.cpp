// A scoreboard at the far end of the serial line: it opens a pseudo-terminal, tells which device
// stands for the port (and maps COMn to it for as long as it runs when asked), or reads a real
// serial device; then it prints every frame the console sends, or only a summary of their
// timing, and with --display shows the board in a window.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board_line.h"
#include "display_mode.h"
#include "frame_reader.h"
#include "options.h"
#include "platform/linux/display_environment.h"
#include "port_mapping.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace scoreboard_sim;

// Until the seconds have passed, or for ever; 1 when a device line goes away.
int printFrames(const Options& options, const BoardLine& line, FrameReader& reader) {
    const auto stopAt =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    for (;;) {
        int waitMs = 200;
        if (options.seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stopAt - Clock::now()).count();
            if (left <= 0) return 0;
            waitMs = static_cast<int>(std::min<long long>(left, 200));
        }
        pollfd p{line.fd(), POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) continue;
        if (!line.isDevice() && !(p.revents & POLLIN)) continue; // nobody has the port open right now
        if (const auto read = reader.readAvailable(); !read) {
            std::fprintf(stderr, "korvane-scoreboard: %s: %s\n", line.name().c_str(), read.error().c_str());
            return 1;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto parsed = parseOptions({argv + 1, static_cast<std::size_t>(argc - 1)});
    if (!parsed) {
        std::fprintf(stderr, "korvane-scoreboard: %s\n%s", parsed.error().c_str(), usageText);
        return 2;
    }
    const Options& options = *parsed;
    if (options.help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (options.display && !platform::windowSystemNamed()) {
        std::fputs("korvane-scoreboard: --display needs a display (DISPLAY is not set)\n", stderr);
        return 1;
    }

    auto opened = options.device.empty() ? BoardLine::openPseudoTerminal() : BoardLine::openDevice(options.device);
    if (!opened) {
        std::fprintf(stderr, "korvane-scoreboard: %s\n", opened.error().c_str());
        return 1;
    }
    const BoardLine& line = *opened;
    const char* name = line.name().c_str();
    std::printf("line: %s\n", name);
    std::unique_ptr<scoreboard_sim::PortMapping> mapping; // ends with main, a signal, or the process
    if (options.mapPort) {
        auto mapped = scoreboard_sim::PortMapping::create(static_cast<unsigned>(options.mapPort), name);
        if (!mapped) return std::fprintf(stderr, "korvane-scoreboard: %s\n", mapped.error().c_str()), 1;
        mapping = std::move(*mapped);
        std::printf("mapped COM%d to %s while this program runs (%s)\n", options.mapPort, name,
                    mapping->entry().c_str());
    }
    std::fflush(stdout);

    FrameReader reader(line.fd(), !options.quiet, line.isDevice());
    const int code = options.display ? runDisplay(options, line, reader) : printFrames(options, line, reader);
    std::printf("%s\n", reader.summary().c_str());
    if (mapping) {
        if (const auto ended = mapping->end(); !ended) {
            std::fprintf(stderr, "korvane-scoreboard: %s\n", ended.error().c_str());
            return code ? code : 1;
        }
    }
    return code;
}
