// A small program run on the real runtime library, each scenario chosen by the first argument:
// it shows what the library does across its boundary without any window on the screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/window_layout.h"
#include "support/test_image.h"
#include "platform/module_loader.h"
#include "runtime/commands.h"
#include "runtime/program.h"
#include "runtime/services.h"

namespace {

// Set from argv[1] by main before the runtime starts, and read by entry to pick the scenario.
std::string scenario;

// Registered as the exit routine, so this line on stdout shows whether the library ran it on the
// way out.
void shutDown() { std::puts("shut-down ran"); }

// Runs once the library starts the program. An unknown scenario, or one whose call returns, falls
// through to exitProgram(0).
void entry() {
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
    } else if (scenario == "misdeclared-dll") {
        runtime::callDllCommand(0, {1, 2}, {0x0402A13A, 2});
    }
    runtime::exitProgram(0);
}

// A single plain routine at offset 0x10. This is the offset the test image lists as its routine
// and, except in "no-entry", as its entry.
const runtime::CodeEntry code[] = {{0x10, runtime::RoutineKind::plain, entry, nullptr}};

} // namespace

int main(int argc, char** argv) {
    // Exit codes 2, 3 and 4 separate a missing argument, a missing directory or module, and a
    // missing GetNewSock export.
    if (argc < 2) return 2;
    scenario = argv[1];
    auto dir = platform::executableDirectory();
    if (!dir) return 3;
    auto module = platform::Module::load(*dir / "corelib.rtn");
    if (!module) return 3;
    auto getNewSock = reinterpret_cast<void* (*)(std::int32_t)>(module->symbol("GetNewSock"));
    if (!getNewSock) return 4;
    // This scenario only checks that GetNewSock(999) gives null; no program is started.
    if (scenario == "wrong-version") return getNewSock(999) == nullptr ? 0 : 5;
    testing_support::TestImageRecipe recipe;
    recipe.routines = {{0x10, image::nativeCode::RoutineKind::plain}};
    // "no-entry" points the entry at 0x20, where no routine is listed.
    recipe.entryOffset = scenario == "no-entry" ? 0x20u : 0x10u;
    recipe.dllCommands = {{"Kernel32", scenario == "unknown-dll" ? "FormatDisk" : "CloseHandle"}};
    auto bytes = testing_support::writeTestImage(recipe);
    // "bad-image" cuts the image down to its first 0x40 bytes.
    if (scenario == "bad-image") bytes.resize(0x40);
    const runtime::Program program{
        .magic = scenario == "bad-magic" ? 0u : runtime::programMagic,
        .serviceTableSlot = &runtime::serviceTableSlot(),
        .image = bytes,
        .routines = code,
        .keyActions = {},
    };
    // The function GetNewSock(1000) returns is called with the program, and its result becomes the
    // process exit code.
    auto start = reinterpret_cast<int (*)(const void*)>(getNewSock(1000));
    return start(&program);
}
