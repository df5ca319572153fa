// A runtime without a window system: controls are property cells, timers are stepped by hand.
// It fills the same service table as the real runtime, so the application runs unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "corelib/dll_command_table.h"
#include "corelib/library_commands.h"
#include "corelib/program_loader.h"
#include "image/window_layout.h"
#include "runtime/program.h"
#include "runtime/values.h"

namespace testing_support {

// Thrown where the real runtime would end the program.
struct RuntimeErrorReported {
    std::uint32_t code, routine, position;
};
struct ProgramExited {
    std::int32_t code;
};
struct BadRuntimeCall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessRuntime final : public corelib::CommandHost {
public:
    // DLL commands reach the real platform functions, as in the console.
    HeadlessRuntime(std::vector<image::Window> forms, std::span<const runtime::CodeEntry> code,
                    std::span<const runtime::DllCommand> dllCommands = {});
    // Everything from a loaded program image: windows, DLL commands, routines by code offset.
    explicit HeadlessRuntime(const corelib::LoadedProgram& program);
    ~HeadlessRuntime() override;
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    // Loads a window as the start window would be: every control takes its stored properties.
    void load(std::uint32_t windowId);
    bool isLoaded(std::uint32_t windowId) const;

    // The control's text or caption as GBK bytes, and a timer's interval.
    std::string text(runtime::ControlRef control) const;
    std::int32_t interval(runtime::ControlRef timer) const;
    void setText(runtime::ControlRef control, std::string gbk);
    void setInterval(runtime::ControlRef timer, std::int32_t interval);

    // Raise a control's bound event, as a user or the timer would.
    void click(runtime::ControlRef button);
    // Delivers a tick only while the timer's interval is not 0; tells whether it did.
    bool tick(runtime::ControlRef timer);
    void spin(runtime::ControlRef spinner, std::int32_t step);

    // Number of property writes a control has received.
    int writeCount(runtime::ControlRef control) const;
    // Blocks handed out and not given back.
    long liveBlocks() const { return liveBlocks_; }
    runtime::Routine exitRoutine() const { return exitRoutine_; }
    // Called as the program reaches each start-up and shut-down service (allocate, release,
    // registerExitRoutine, loadStartWindow, runMessageLoop, exitProgram), with the service's
    // name and its first argument, before the service acts.
    std::function<void(const std::string& service, std::uintptr_t argument)> onService;
    bool messageLoopRan() const { return messageLoopRan_; }
    corelib::DllCommandTable& dllCommands() { return dll_; }
    // Number of DLL-command calls so far, by command index.
    int dllCalls(std::uint32_t index) const;

    // CommandHost
    void* allocate(std::uint32_t size) override;
    void loadWindow(runtime::WindowRef window, bool dialog) override;
    void destroyWindow(runtime::WindowRef window) override;
    void badCall(const std::string& message) override;

private:
    struct Cell {
        std::uint32_t typeId = 0;
        std::string text;
        std::int32_t interval = 0;
        std::vector<image::Binding> bindings;
        int writes = 0;
    };
    using Key = std::pair<std::uint32_t, std::uint32_t>;

    Cell& cell(runtime::ControlRef c);
    const Cell& cell(runtime::ControlRef c) const;
    void raise(const Cell& c, const std::int32_t* step);

    static HeadlessRuntime* current_;
    friend struct Services;

    std::vector<image::Window> forms_;
    std::function<const runtime::CodeEntry*(std::uint32_t)> resolve_;
    std::map<Key, Cell> cells_;
    std::vector<std::uint32_t> loaded_;
    runtime::Routine exitRoutine_ = nullptr;
    long liveBlocks_ = 0;
    bool messageLoopRan_ = false;
    const runtime::ServiceTable* previous_ = nullptr;
    corelib::DllCommandTable dll_;
    std::map<std::uint32_t, int> dllCalls_;
};

} // namespace testing_support
