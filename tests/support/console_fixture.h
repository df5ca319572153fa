// The main window in the headless runtime, loaded from the program image the executable carries,
// and the port object created as start-up creates it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/embedded_program.h"
#include "app/routine_table.h"
#include "app/start_up.h"
#include "corelib/program_loader.h"
#include "serial/port_object.h"
#include "support/clock_displays.h"
#include "support/headless_runtime.h"
#include "ui/window_ids.h"

namespace testing_support {

namespace m = ui::mainWindow;

// Loads the embedded image once per test process, on first use, and keeps it for every fixture. A
// load failure throws BadRuntimeCall carrying the loader's message.
inline const corelib::LoadedProgram& embeddedProgram() {
    static const corelib::LoadedProgram program = [] {
        auto loaded = corelib::loadProgram(app::embeddedImage(), app::routineTable, nullptr);
        if (!loaded) throw BadRuntimeCall("the embedded image does not load: " + loaded.error());
        return std::move(*loaded);
    }();
    return program;
}

class ConsoleFixture : public ::testing::Test {
protected:
    // The rt member is constructed before this body runs, so the service table is installed before
    // the window loads and the port object is created.
    ConsoleFixture() {
        rt.load(m::id);
        app::createPortObject();
    }
    // Shut-down runs first so the port object's blocks are back before the leak count is checked;
    // rt is destroyed only after this body.
    ~ConsoleFixture() override {
        app::shutDownRoutine();
        EXPECT_EQ(rt.liveBlocks(), 0) << "a block was not given back";
    }

    void setGame(const std::string& minutes, const std::string& seconds, const std::string& tenths) {
        testing_support::setGame(rt, minutes, seconds, tenths);
    }
    void setShot(const std::string& seconds, const std::string& tenths) {
        testing_support::setShot(rt, seconds, tenths);
    }
    serial::SerialPort*& port() { return serial::portObject(); }

    HeadlessRuntime rt{embeddedProgram()};
};

} // namespace testing_support
