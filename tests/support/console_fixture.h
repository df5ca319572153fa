// The main window in the headless runtime with the program's own code section and DLL commands,
// and the port object created as start-up creates it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/code_section.h"
#include "app/start_up.h"
#include "serial/dll_commands.h"
#include "serial/port_object.h"
#include "support/headless_runtime.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace testing_support {

namespace m = ui::mainWindow;

class ConsoleFixture : public ::testing::Test {
protected:
    ConsoleFixture() {
        rt.load(m::id);
        app::createPortObject();
    }
    ~ConsoleFixture() override {
        app::shutDownRoutine();
        EXPECT_EQ(rt.liveBlocks(), 0) << "a block was not given back";
    }

    void setGame(const std::string& minutes, const std::string& seconds, const std::string& tenths) {
        rt.setText(m::节分, minutes);
        rt.setText(m::节秒, seconds);
        rt.setText(m::节跑秒, tenths);
    }
    void setShot(const std::string& seconds, const std::string& tenths) {
        rt.setText(m::进攻秒, seconds);
        rt.setText(m::进攻跑秒, tenths);
    }
    serial::SerialPort*& port() { return serial::portObject(); }

    HeadlessRuntime rt{ui::allWindows(), app::codeSection(), serial::dllCommandTable()};
};

} // namespace testing_support
