// The main window loaded in the headless runtime with the program's own code section, so clicks
// and ticks reach the handlers through the same bindings as in the console.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/routine_table.h"
#include "support/clock_displays.h"
#include "support/headless_runtime.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace clock_test {

namespace m = ui::mainWindow;

class ClockFixture : public ::testing::Test {
protected:
    ClockFixture() { rt.load(m::id); }
    ~ClockFixture() override { EXPECT_EQ(rt.liveBlocks(), 0) << "a text was not released"; }

    void setGame(const std::string& minutes, const std::string& seconds, const std::string& tenths) {
        testing_support::setGame(rt, minutes, seconds, tenths);
    }
    void setShot(const std::string& seconds, const std::string& tenths) {
        testing_support::setShot(rt, seconds, tenths);
    }
    std::string game() const { return testing_support::gameClock(rt); }
    std::string shot() const { return testing_support::shotClock(rt); }
    int gameWrites() const { return rt.writeCount(m::节分) + rt.writeCount(m::节秒) + rt.writeCount(m::节跑秒); }
    int shotWrites() const { return rt.writeCount(m::进攻秒) + rt.writeCount(m::进攻跑秒); }
    bool gameRunning() const { return rt.interval(m::时钟1) != 0; }
    bool shotRunning() const { return rt.interval(m::时钟2) != 0; }

    testing_support::HeadlessRuntime rt{ui::allWindows(), app::routineTable};
};

} // namespace clock_test
