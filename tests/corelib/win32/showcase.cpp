// Shows the main window, or the settings window over it, with clock values written as the
// program writes them, for a given number of seconds: a screenshot then shows what a user sees.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corelib/window_system.h"
#include "runtime/properties.h"
#include "ui/main_window_layout.h"
#include "ui/settings_window_layout.h"
#include "ui/window_ids.h"

namespace {

// Global because the thread timer's callback receives no context of its own.
corelib::WindowSystem* shown = nullptr;

// When the show timer fires, destroying the main window is what ends the message loop below.
void CALLBACK endShow(HWND, UINT, UINT_PTR, DWORD) {
    if (shown) shown->destroyWindow(ui::mainWindow::id);
}

void writeText(corelib::WindowSystem& system, runtime::ControlRef control, std::string text) {
    system.write(control.windowId, control.unitId, runtime::number(runtime::Property::text), std::move(text));
}

} // namespace

int main(int argc, char** argv) {
    // A missing argument leaves the name empty or the seconds at zero, and atoi gives zero for
    // non-numbers, so each such case fails the check below.
    const std::string_view which = argc > 1 ? argv[1] : "";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    // The 600-second cap also keeps seconds times 1000 well within UINT for SetTimer.
    if (argc != 3 || (which != "main" && which != "settings") || seconds < 1 || seconds > 600) {
        std::fprintf(stderr, "usage: window_system_showcase main|settings SECONDS\n");
        return 2;
    }
    const std::vector<image::Window> forms{ui::mainWindowLayout(), ui::settingsWindowLayout()};
    // With an empty sink, clicks and ticks reach nothing.
    corelib::WindowSystem system(forms, {});
    shown = &system;
    if (!system.loadStartWindow(ui::mainWindow::id)) return 1;
    namespace m = ui::mainWindow;
    // Values written as plain digit text, the form the program itself writes.
    writeText(system, m::节分, "12");
    writeText(system, m::节秒, "34");
    writeText(system, m::节跑秒, "5");
    writeText(system, m::进攻秒, "14");
    writeText(system, m::进攻跑秒, "0");
    writeText(system, m::编辑框1, "3");
    if (which == "settings") {
        namespace s = ui::settingsWindow;
        // Opened with loadWindow rather than loadDialog, which would not return until the window
        // closed, so the values, the timer and the loop below could not follow.
        if (!system.loadWindow(s::id)) return 1;
        writeText(system, s::编辑框1, "10");
        writeText(system, s::编辑框2, "0");
        writeText(system, s::编辑框3, "0");
        writeText(system, s::编辑框4, "24");
        writeText(system, s::编辑框5, "0");
    }
    // A timer with no window is delivered through the loop's own dispatch, so endShow runs inside
    // runMessageLoop.
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, endShow);
    system.runMessageLoop();
    return 0;
}
