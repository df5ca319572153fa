// The order in which the program comes up and goes down, seen from the runtime's services: what
// is already in place when each service is reached.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "app/routine_table.h"
#include "app/globals.h"
#include "serial/port_object.h"
#include "support/headless_runtime.h"
#include "ui/code_offsets.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

using testing_support::HeadlessRuntime;
using testing_support::ProgramExited;

// The state of the program at the moment it reaches a service.
struct Step {
    std::string service;
    // The service's single number: a byte count for allocate, the kind for registerExitRoutine,
    // the window id for loadStartWindow, the exit code for exitProgram and the block address for
    // release.
    std::uintptr_t argument;
    // True only if rounding was round-to-nearest at that moment; startAndEnd sets upward rounding
    // first, so true shows that start-up reset it.
    bool defaultRounding;
    bool portObjectExists;
    // -99 when no port object exists, so 0 means an object with no open port.
    std::int32_t portHandle;
    std::uint32_t codePage;
    std::uint32_t sizeSetting;
    std::uint32_t osVersion;
    bool mainWindowLoaded;
};

struct Run {
    std::vector<Step> steps;
    void* portBlock = nullptr;
    // -1 in this field and in exitCode means the run never got that far.
    long liveBlocksAfter = -1;
    int exitCode = -1;
};

// Runs the entry routine once in a fresh headless runtime and records a Step at each service call,
// until the program ends by throwing ProgramExited.
Run startAndEnd() {
    HeadlessRuntime rt(ui::allWindows(), app::routineTable);
    // Globals and the port object are cleared so that each run starts from zero, whatever an
    // earlier test left behind.
    app::globals() = {};
    serial::portObject() = nullptr;
    // Upward rounding is set so that a default rounding mode seen at a service can only come from
    // start-up.
    std::fesetround(FE_UPWARD);
    Run run;
    rt.onService = [&](const std::string& service, std::uintptr_t argument) {
        const auto* port = serial::portObject();
        const auto& g = app::globals();
        run.steps.push_back({service, argument, std::fegetround() == FE_TONEAREST, port != nullptr,
                             port ? port->portHandle : -99, g.codePage, g.sizeSetting, g.osVersion,
                             rt.isLoaded(ui::mainWindow::id)});
        // The release argument is the block's address, kept so the test can check that a real
        // block came back.
        if (service == "release") run.portBlock = reinterpret_cast<void*>(argument);
    };
    try {
        // If the routine returned instead of throwing, exitCode would stay -1.
        runtime::findRoutine(app::routineTable, ui::codeOffset::entry)->plain();
    } catch (const ProgramExited& e) {
        run.exitCode = e.code;
    }
    // Read before the runtime is destroyed at the end of this function.
    run.liveBlocksAfter = rt.liveBlocks();
    return run;
}

TEST(StartUpOrder, ServicesAreReachedInOrder) {
    const auto run = startAndEnd();
    std::vector<std::string> services;
    for (const auto& step : run.steps) services.push_back(step.service);
    // release comes after exitProgram, so the port block is given back by the shut-down work that
    // runs at exit.
    EXPECT_EQ(services, (std::vector<std::string>{"allocate", "registerExitRoutine", "loadStartWindow",
                                                  "runMessageLoop", "exitProgram", "release"}));
    EXPECT_EQ(run.exitCode, 0);
}

TEST(StartUpOrder, EachStepFindsWhatTheStepsBeforeItSetUp) {
    const auto run = startAndEnd();
    ASSERT_EQ(run.steps.size(), 6u);
    const auto& allocate = run.steps[0];
    // Two words, the method table's address and the handle: 16 bytes on a 64-bit host.
    EXPECT_EQ(allocate.argument, sizeof(serial::SerialPort)) << "the block is one port object";
    EXPECT_TRUE(allocate.defaultRounding) << "the floating-point unit is reset before anything else";
    EXPECT_FALSE(allocate.portObjectExists);

    const auto& registration = run.steps[1];
    EXPECT_EQ(registration.argument, 3u) << "shut-down routine registered with kind 3";
    EXPECT_TRUE(registration.portObjectExists) << "the port object exists before the shut-down routine is registered";
    EXPECT_EQ(registration.portHandle, 0);
    // The globals are still zero from the reset in startAndEnd.
    EXPECT_EQ(registration.codePage, 0u) << "globals are set only after the registration";

    const auto& window = run.steps[2];
    EXPECT_EQ(window.argument, ui::mainWindow::id);
    EXPECT_EQ(window.codePage, 936u) << "globals are set before the window loads";
    EXPECT_EQ(window.sizeSetting, 0x100000u);
    // The version comes from the running system, so only a nonzero value is checked.
    EXPECT_NE(window.osVersion, 0u);
    EXPECT_FALSE(window.mainWindowLoaded);

    const auto& loop = run.steps[3];
    EXPECT_TRUE(loop.mainWindowLoaded) << "the main window stands before the loop runs";
    EXPECT_TRUE(loop.portObjectExists);
    EXPECT_EQ(loop.portHandle, 0) << "no port open after start-up";

    EXPECT_EQ(run.steps[4].argument, 0u) << "the program ends with exit code 0";
}

TEST(StartUpOrder, ARunThatNeverOpenedAPortGivesThePortBlockBack) {
    const auto run = startAndEnd();
    ASSERT_EQ(run.steps.size(), 6u);
    EXPECT_EQ(run.steps[5].service, "release");
    EXPECT_EQ(run.steps[5].portHandle, 0) << "destroy found no open port";
    EXPECT_NE(run.portBlock, nullptr);
    // Checked after the run has finished, on the global itself rather than on a recorded step.
    EXPECT_EQ(serial::portObject(), nullptr) << "the global no longer names the released block";
    EXPECT_EQ(run.liveBlocksAfter, 0) << "every block handed out was given back";
}

} // namespace
