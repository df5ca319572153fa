// A scoreboard at the far end of the serial line: it opens a pseudo-terminal, tells which device
// stands for the port (and maps COMn to it in the settings file when asked), then shows every
// frame the console sends, or only a summary of their timing.
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "frame_decoder.h"
#include "platform/serial_devices.h"
#include "platform/settings_store.h"
#include "port_mapping.h"

namespace {

using Clock = std::chrono::steady_clock;

void usage() {
    std::fputs("usage: korvane-scoreboard [--map N] [--seconds S] [--quiet]\n"
               "  --map N      map COM<N> to the pty in [Ports] of the settings file while running\n"
               "               (N is 1 to 255; the old entry, or none, comes back at the end)\n"
               "  --seconds S  stop after S seconds and print a summary (default: run until Ctrl+C)\n"
               "  --quiet      print only the summary\n",
               stderr);
}

} // namespace

int main(int argc, char** argv) {
    int mapPort = 0;
    double seconds = 0;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--map" && i + 1 < argc) {
            const auto port = platform::parsePortNumber(argv[++i]);
            if (!port) return usage(), 2;
            mapPort = static_cast<int>(*port);
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            return usage(), 2;
        }
    }

    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    std::printf("line: %s\n", name);
    std::unique_ptr<scoreboard_sim::PortMapping> mapping; // undone when main ends or a signal ends it
    if (mapPort) {
        const auto file = platform::settingsFile();
        if (!file) {
            std::fputs("no settings directory (set HOME or XDG_CONFIG_HOME)\n", stderr);
            return 1;
        }
        auto mapped = scoreboard_sim::PortMapping::create(*file, mapPort, name);
        if (!mapped) return std::fprintf(stderr, "%s\n", mapped.error().c_str()), 1;
        mapping = std::move(*mapped);
        std::printf("mapped COM%d in %s\n", mapPort, file->c_str());
    }
    std::fflush(stdout);

    scoreboard_sim::FrameDecoder decoder;
    std::uint64_t frames = 0;
    Clock::time_point first{}, last{};
    double longestGapMs = 0;
    const auto stopAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        int waitMs = 200;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stopAt - Clock::now()).count();
            if (left <= 0) break;
            waitMs = static_cast<int>(std::min<long long>(left, 200));
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) continue;
        std::uint8_t buffer[512];
        const auto n = read(master, buffer, sizeof buffer);
        if (n <= 0) continue; // nobody has the port open right now
        const auto now = Clock::now();
        for (const auto& frame : decoder.feed(buffer, static_cast<std::size_t>(n))) {
            if (frames == 0) first = now;
            else longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            ++frames;
            if (!quiet) std::printf("%s\n", scoreboard_sim::decode(frame).text().c_str());
        }
        if (!quiet) std::fflush(stdout);
    }
    const double span = frames > 1 ? std::chrono::duration<double>(last - first).count() : 0.0;
    std::printf("frames: %llu over %.2f s, %.2f frames/s, longest gap %.1f ms, bytes skipped %llu\n",
                static_cast<unsigned long long>(frames), span, span > 0 ? (frames - 1) / span : 0.0, longestGapMs,
                static_cast<unsigned long long>(decoder.skippedBytes()));
    close(slave);
    close(master);
    return 0;
}
