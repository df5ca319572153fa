/*
 * Runs the program's entry routine in the headless runtime and checks what start-up leaves behind:
 * the main window loaded, the message loop run, the exit routine taken, the clock fields at "0"
 * with their timers stopped, and the globals filled from constants and the running system's
 * version. It also loads the embedded image and checks that its entry offset and the table's
 * shut-down offset name the expected routines. The last test walks every binding of every window
 * layout, skips handler offsets the routine table lacks, and requires stepped routines on spinners
 * and plain routines elsewhere.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include "app/embedded_program.h"
#include "app/routine_table.h"
#include "app/globals.h"
#include "app/start_up.h"
#include "corelib/program_loader.h"
#include "platform/os_version.h"
#include "support/headless_runtime.h"
#include "ui/code_offsets.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

using testing_support::HeadlessRuntime;
using testing_support::ProgramExited;
namespace m = ui::mainWindow;

TEST(StartUp, ShowsTheMainWindowRunsTheLoopAndEndsWithZero) {
    HeadlessRuntime rt(ui::allWindows(), app::routineTable);
    // Rounding is moved away from the default first, so the check after the run can only pass if
    // start-up resets the floating-point unit.
    std::fesetround(FE_UPWARD);
    const auto* entry = runtime::findRoutine(app::routineTable, ui::codeOffset::entry);
    ASSERT_NE(entry, nullptr);
    try {
        entry->plain();
        // The entry routine must end by throwing ProgramExited; reaching this line means it
        // returned normally.
        FAIL() << "the entry routine returned instead of ending the program";
    } catch (const ProgramExited& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "start-up puts the floating-point unit in its default state";
    EXPECT_TRUE(rt.isLoaded(m::id));
    EXPECT_TRUE(rt.messageLoopRan());
    // The runtime holds the registered shut-down routine until exit takes and runs it, so null
    // here means it was consumed.
    EXPECT_EQ(rt.exitRoutine(), nullptr) << "the shut-down routine should have been taken and run";

    for (auto field : {m::节分, m::节秒, m::节跑秒, m::进攻秒, m::进攻跑秒}) EXPECT_EQ(rt.text(field), "0");
    for (auto timer : {m::时钟1, m::时钟2, m::时钟3}) EXPECT_EQ(rt.interval(timer), 0);

    const auto& g = app::globals();
    EXPECT_EQ(g.codePage, 936u);
    EXPECT_EQ(g.sizeSetting, 0x100000u);
    const auto v = platform::runningOsVersion();
    // Only the low byte of each part is kept, so major 6 and minor 1 give 0x0601.
    EXPECT_EQ(g.osVersion, ((v.major & 0xFF) << 8) | (v.minor & 0xFF));
    // Only the low 16 bits of the build number are compared.
    EXPECT_EQ(g.osBuild & 0xFFFF, v.build & 0xFFFF);
    EXPECT_NE(g.osVersion, 0u) << "the running kernel has a version";
}

TEST(StartUp, EntryAndShutDownAreNamedByTheirCodeOffsets) {
    auto loaded = corelib::loadProgram(app::embeddedImage(), app::routineTable, nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->entryOffset, ui::codeOffset::entry);
    auto entry = loaded->routineAt(loaded->entryOffset);
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ((*entry)->plain, &app::entryRoutine);
    const auto* shutDown = runtime::findRoutine(app::routineTable, ui::codeOffset::shutDown);
    ASSERT_NE(shutDown, nullptr);
    EXPECT_EQ(shutDown->plain, &app::shutDownRoutine);
}

// Every binding of the layout that this build implements names a routine of the right kind.
TEST(CodeSection, BoundOffsetsResolve) {
    for (const auto& window : ui::allWindows())
        for (const auto& unit : window.units)
            for (const auto& binding : unit.bindings) {
                // Each binding in the layouts is expected to have event number 0.
                EXPECT_EQ(binding.event, 0u);
                const auto* routine = runtime::findRoutine(app::routineTable, binding.handler);
                // Offsets that have no entry in the routine table are skipped, so only the
                // bindings this build implements are checked.
                if (!routine) continue;
                EXPECT_EQ(routine->kind, unit.typeId == image::typeId::spinner ? runtime::RoutineKind::stepped
                                                                               : runtime::RoutineKind::plain);
            }
}

} // namespace
