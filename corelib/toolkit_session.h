// What the runtime needs from its toolkit besides the window system: starting it before the first
// window, what reaches the windows from outside once they exist (keys, signals, notices), and the
// diagnostics a build of that toolkit offers. One implementation per backend, chosen by CMake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "runtime/program.h"

namespace corelib {

class WindowSystem;

class ToolkitSession {
public:
    virtual ~ToolkitSession() = default;

    // The windows exist: bind keys and anything else that drives them from outside.
    virtual void attach(WindowSystem& windows) = 0;

    // Runs one event handler; a session may time it.
    virtual void runHandler(std::uint32_t /*handler*/, const std::function<void()>& call) { call(); }

    // A text property the program has written and the window system has shown.
    virtual void textWritten(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                             std::string_view gbk) = 0;

    // The program ends: the windows are gone, the toolkit follows.
    virtual void finish() = 0;
};

// Starts the toolkit for `program`; may end the process when the toolkit cannot run here.
std::unique_ptr<ToolkitSession> startToolkit(const runtime::Program& program);

} // namespace corelib
