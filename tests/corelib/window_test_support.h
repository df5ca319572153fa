// Shared helpers for the window-system tests: a window system over the main window's layout that
// records every raised event.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "corelib/window_system.h"
#include "image/gbk_text.h"
#include "ui/layout_builder.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace corelib::testing_support {

// Straight through the image's converter, not through the window system's own codec.
inline QString fromGbk(const std::string& gbk) {
    const auto utf8 = image::gbkToUtf8(gbk);
    return utf8 ? QString::fromStdString(*utf8) : QStringLiteral("<not GBK>");
}

class WindowSystemTest : public ::testing::Test {
protected:
    explicit WindowSystemTest(std::vector<image::Window> windows) : forms(std::move(windows)) {}

    QWidget* widget(runtime::ControlRef c) const { return system.widgetFor(c.windowId, c.unitId); }

    std::vector<image::Window> forms;
    std::vector<std::uint32_t> raised;
    std::function<void(std::uint32_t)> onRaise; // runs after the event has been recorded
    WindowSystem system{forms, EventSink{[this](std::uint32_t handler) {
                                             raised.push_back(handler);
                                             if (onRaise) onRaise(handler);
                                         },
                                         {}}};
};

class MainWindowTest : public WindowSystemTest {
protected:
    MainWindowTest() : WindowSystemTest({ui::mainWindowLayout()}) {}
    void SetUp() override { ASSERT_TRUE(system.loadStartWindow(ui::mainWindow::id)); }
};

} // namespace corelib::testing_support
