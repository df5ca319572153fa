// What one clock tick's window work costs the UI thread: the console reads the five clock fields
// and writes them back each tick, through the window system's public calls, on Qt's offscreen
// platform. Prints the median over several rounds, in microseconds per tick.
//
//   label-writes-bench [TICKS]     (default 20000)
#include <QApplication>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corelib/window_system.h"
#include "runtime/properties.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

namespace m = ui::mainWindow;
using Clock = std::chrono::steady_clock;

int usage(std::FILE* to, int code) {
    std::fprintf(to, "usage: label-writes-bench [TICKS]   (TICKS from 1 to 10000000, default 20000)\n");
    return code;
}

} // namespace

int main(int argc, char** argv) {
    long ticks = 20000;
    if (argc > 2) return usage(stderr, 2);
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return usage(stdout, 0);
        const char* end = argv[1] + std::strlen(argv[1]);
        if (std::from_chars(argv[1], end, ticks).ptr != end || ticks < 1 || ticks > 10'000'000) {
            std::fprintf(stderr, "label-writes-bench: not a number of ticks: %s\n", argv[1]);
            return usage(stderr, 2);
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<image::Window> forms{ui::mainWindowLayout()};
    corelib::WindowSystem windows(forms, {});
    if (!windows.loadStartWindow(m::id)) return 1;

    constexpr std::uint32_t text = runtime::number(runtime::Property::text);
    const runtime::ControlRef fields[] = {m::节分, m::节秒, m::节跑秒, m::进攻秒, m::进攻跑秒};
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        for (long tick = 0; tick < ticks; ++tick) {
            for (const auto& field : fields) {
                const auto shown = windows.read(field.windowId, field.unitId, text);
                if (!shown) return 1;
                windows.write(field.windowId, field.unitId, text, std::to_string(tick % 60));
            }
        }
        const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        rounds.push_back(spent.count() / static_cast<double>(ticks));
    }
    std::ranges::sort(rounds);
    std::printf("median %.3f us per tick (5 reads and 5 writes), best %.3f, worst %.3f\n", rounds[3], rounds[0],
                rounds[6]);
    return 0;
}
