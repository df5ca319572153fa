// Shared helpers for the window-system tests: a window system over the console's layouts that
// records every raised event and spin step.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "corelib/qt/native_handle.h"
#include "corelib/window_system.h"
#include "image/gbk_text.h"
#include "support/event_recorder.h"
#include "ui/layout_builder.h"
#include "ui/main_window_layout.h"
#include "ui/settings_window_layout.h"
#include "ui/window_ids.h"

namespace corelib::testing_support {

// Straight through the image's converter, not through the window system's own codec.
inline QString fromGbk(const std::string& gbk) {
    const auto utf8 = image::gbkToUtf8(gbk);
    return utf8 ? QString::fromStdString(*utf8) : QStringLiteral("<not GBK>");
}

class WindowSystemTest : public ::testing::Test, protected EventRecorder {
protected:
    explicit WindowSystemTest(std::vector<image::Window> windows) : forms(std::move(windows)) {}

    QWidget* widget(runtime::ControlRef c) const { return widgetFor(system, c.windowId, c.unitId); }

    std::vector<image::Window> forms;
    WindowSystem system{forms, sink()};
};

class MainWindowTest : public WindowSystemTest {
protected:
    MainWindowTest() : WindowSystemTest({ui::mainWindowLayout()}) {}
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(ui::mainWindow::id)); }
};

// Both windows of the console; the settings window is left to each test to open.
class ConsoleWindowsTest : public WindowSystemTest {
protected:
    ConsoleWindowsTest() : WindowSystemTest({ui::mainWindowLayout(), ui::settingsWindowLayout()}) {}
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(ui::mainWindow::id)); }
    QWidget* settingsWindow() const {
        return widgetFor(system, ui::settingsWindow::self.windowId, ui::settingsWindow::self.unitId);
    }
};

} // namespace corelib::testing_support
