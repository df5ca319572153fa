// The window system over the in-memory toolkit, with the console's two windows, recording every
// raised event and spin step.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "corelib/window_system.h"
#include "support/event_recorder.h"
#include "support/memory_windows.h"
#include "ui/main_window_layout.h"
#include "ui/settings_window_layout.h"
#include "ui/window_ids.h"

namespace corelib::testing_support {

// Test base that builds a WindowSystem over the in-memory toolkit and hands it this recorder's
// sink, so every raised handler and spin step lands in the recorder. Members are built in
// declaration order: native is set to null first and then filled in by adoptNative while system is
// being built. If native were declared after system, its null initialiser would overwrite the
// pointer.
class SharedWindowTest : public ::testing::Test, protected EventRecorder {
protected:
    // Defaults to the main and settings layouts; a derived test may pass others, which are moved
    // into forms before system reads them.
    explicit SharedWindowTest(std::vector<image::Window> windows = {ui::mainWindowLayout(),
                                                                    ui::settingsWindowLayout()})
        : forms(std::move(windows)) {}

    // Each lookup goes from a runtime reference to the system's native handle, then to the
    // toolkit's own record for that handle.
    NativeHandle handle(runtime::ControlRef c) const { return system.nativeHandleFor(c.windowId, c.unitId); }
    NativeHandle handle(runtime::WindowRef w) const { return system.nativeHandleFor(w.windowId, w.unitId); }
    MemoryWindows::Control& control(runtime::ControlRef c) const { return MemoryWindows::controlAt(handle(c)); }
    MemoryWindows::Form& form(runtime::WindowRef w) const { return MemoryWindows::formAt(handle(w)); }

    // Declared before system, so it is built before system and destroyed after it.
    std::vector<image::Window> forms;
    MemoryWindows* native = nullptr;
    WindowSystem system{forms, sink(), adoptNative()};

private:
    // Keeps a raw pointer to the toolkit before ownership passes to the system, so tests can drive
    // and inspect it; the pointer stays valid for as long as system owns the toolkit.
    std::unique_ptr<NativeWindows> adoptNative() {
        auto made = std::make_unique<MemoryWindows>();
        native = made.get();
        return made;
    }
};

} // namespace corelib::testing_support
