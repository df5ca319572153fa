// A small program run on the real runtime library, each scenario chosen by the first argument:
// it shows what the library does across its boundary without any window on the screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/window_layout.h"
#include "support/test_image.h"
#include "platform/linux/module_loader.h"
#include "runtime/commands.h"
#include "runtime/program.h"
#include "runtime/services.h"
#include "ui/layout_builder.h"

namespace {

// Set by main before the runtime starts; entry reads it to choose its branch.
std::string scenario;

// "two-timers": a window with two 100 ms timers; the first reports runtime error 1 on its third
// tick. Every tick is printed, so the output shows whether anything ran after the report.
constexpr std::uint32_t timerWindow = 0x52000001;
constexpr std::uint32_t firstTick = 0x40, secondTick = 0x50; // 0x20 stays free for "no-entry"
// Separate counters show whether the second timer kept ticking after the first one reported the
// error.
int firstTicks = 0, secondTicks = 0;

void say(const char* what, int n) {
    std::printf("%s %d\n", what, n);
    // Flushed on every line, so the output is out before any exit that skips flushing stdio.
    std::fflush(stdout);
}
void onFirstTick() {
    say("first timer tick", ++firstTicks);
    if (firstTicks == 3) runtime::reportRuntimeError(runtime::RuntimeError::indexAboveCount, 0x0401E6E0, 3);
}
void onSecondTick() { say("second timer tick", ++secondTicks); }

// The window's own unit carries the caption; each timer unit has a 100 ms interval and is bound to
// its routine's code offset.
image::Window twoTimerWindow() {
    image::Window w;
    w.windowId = timerWindow;
    image::WindowProperties self;
    self.caption = ui::gbk("probe");
    w.units.push_back(
        ui::unit(0x52000002, image::typeId::window, "", {40, 40, 200, 100}, image::unitFlag::visible, self));
    for (const auto& [unitId, handler] : {std::pair{0x52000003u, firstTick}, std::pair{0x52000004u, secondTick}})
        w.units.push_back(ui::bound(ui::unit(unitId, image::typeId::timer, "timer", {0, 0, 26, 26},
                                             image::unitFlag::visible, image::TimerProperties{100}),
                                    handler));
    return w;
}

void shutDown() {
    std::puts("shut-down ran");
    std::fflush(stdout);
}

void entry() {
    // Registered before any branch, so the output of every scenario shows whether exit routines
    // ran.
    runtime::registerExitRoutine(&shutDown);
    if (scenario == "runtime-error") {
        runtime::reportRuntimeError(runtime::RuntimeError::indexAboveCount, 0x0401E6E0, 3);
    } else if (scenario == "exit-code") {
        runtime::exitProgram(7);
    } else if (scenario == "commands") {
        auto text = runtime::command::toText(58.0);
        std::printf("toText=%s textToInt32=%d\n", text.c_str(), runtime::command::textToInt32("-12"));
        runtime::exitProgram(0);
    } else if (scenario == "no-window") {
        runtime::loadStartWindow(0x12345678);
    } else if (scenario == "two-timers") {
        runtime::loadStartWindow(timerWindow);
        runtime::runMessageLoop();
    } else if (scenario == "misdeclared-dll") {
        // Calls DLL command 0, the single one the image declares.
        runtime::callDllCommand(0, {1, 2}, {0x0402A13A, 2});
    }
    // Reached when a branch returns, and by any scenario entry does not name.
    runtime::exitProgram(0);
}

// Maps code offsets to functions; these offsets must match the routine records the recipe writes
// into the image.
const runtime::CodeEntry code[] = {{0x10, runtime::RoutineKind::plain, entry, nullptr},
                                   {firstTick, runtime::RoutineKind::plain, onFirstTick, nullptr},
                                   {secondTick, runtime::RoutineKind::plain, onSecondTick, nullptr}};

} // namespace

// Exit statuses: 2 without a scenario, 3 when the directory or library cannot be found, 4 without
// GetNewSock, 5 when "wrong-version" is not refused; otherwise whatever the started program
// returns.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    scenario = argv[1];
    auto dir = platform::executableDirectory();
    if (!dir) return 3;
    auto module = platform::Module::load(*dir / "corelib.rtn");
    if (!module) return 3;
    auto getNewSock = reinterpret_cast<void* (*)(std::int32_t)>(module->symbol("GetNewSock"));
    if (!getNewSock) return 4;
    // Only checks that version 999 yields null; no image is built for this scenario.
    if (scenario == "wrong-version") return getNewSock(999) == nullptr ? 0 : 5;
    testing_support::TestImageRecipe recipe;
    recipe.routines = {{0x10, image::nativeCode::RoutineKind::plain},
                       {firstTick, image::nativeCode::RoutineKind::plain},
                       {secondTick, image::nativeCode::RoutineKind::plain}};
    if (scenario == "two-timers") recipe.windows = {twoTimerWindow()};
    // Routines are recorded at 0x10, 0x40 and 0x50, so the entry offset 0x20 has no record.
    recipe.entryOffset = scenario == "no-entry" ? 0x20u : 0x10u;
    // "unknown-dll" declares a different function from the same library.
    recipe.dllCommands = {{"Kernel32", scenario == "unknown-dll" ? "FormatDisk" : "CloseHandle"}};
    auto bytes = testing_support::writeTestImage(recipe);
    // Cuts the written image to its first 0x40 bytes.
    if (scenario == "bad-image") bytes.resize(0x40);
    const runtime::Program program{
        .magic = scenario == "bad-magic" ? 0u : runtime::programMagic,
        .serviceTableSlot = &runtime::serviceTableSlot(),
        .image = bytes,
        .routines = code,
        .keyActions = {},
    };
    // Version 1000 yields the start function, which is given the program description.
    auto start = reinterpret_cast<int (*)(const void*)>(getNewSock(1000));
    return start(&program);
}
