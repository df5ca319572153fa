// Measures a layout timer of the Win32 window system: runs the game-clock timer at 100 ms for the
// given number of seconds and prints the ticks delivered against the ticks due by wall clock,
// and how late the latest tick came after its deadline.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "corelib/window_system.h"
#include "runtime/properties.h"
#include "ui/code_offsets.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

corelib::WindowSystem* measured = nullptr;

void CALLBACK endRun(HWND, UINT, UINT_PTR, DWORD) {
    if (measured) measured->destroyWindow(ui::mainWindow::id);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
    if (seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "usage: window_system_timer_drift SECONDS\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = std::chrono::milliseconds{100};
    long long ticks = 0;
    Clock::duration latest{};
    Clock::time_point start;
    const std::vector<image::Window> forms{ui::mainWindowLayout()};
    corelib::WindowSystem system(forms, {[&](std::uint32_t handler) {
                                             if (handler != ui::codeOffset::gameClockTick) return;
                                             ++ticks;
                                             latest = std::max(latest, Clock::now() - (start + ticks * interval));
                                         },
                                         {}});
    measured = &system;
    if (!system.loadStartWindow(ui::mainWindow::id)) return 1;
    const auto& timer = ui::mainWindow::时钟1;
    start = Clock::now();
    system.write(timer.windowId, timer.unitId, runtime::number(runtime::interval), std::int32_t{100});
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, endRun);
    system.runMessageLoop();
    const auto elapsed = Clock::now() - start;
    const long long due = elapsed / interval;
    std::printf("seconds %.3f ticks %lld due %lld behind %lld latest %.1f ms\n",
                std::chrono::duration<double>(elapsed).count(), ticks, due, due - ticks,
                std::chrono::duration<double, std::milli>(latest).count());
    return 0;
}
