// The runtime library's entry points and its service table: what a program image reaches it
// through. Services run on the one thread that runs the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "dll_command_table.h"
#include "library_commands.h"
#include "program_loader.h"
#include "runtime/program.h"
#include "runtime/service_table.h"
#include "platform/settings_store.h"
#include "session.h"
#include "window_system.h"

namespace corelib {
namespace {

// Exit code when the runtime cannot run a program it was handed, or a runtime error ends it.
constexpr int runtimeFailureExit = 255;
// Exit code after a reported runtime error, kept apart from the refusal code.
constexpr int runtimeErrorExit = 1;
// Ties the failure code to the value the launcher treats as a refusal, so the two cannot drift
// apart.
static_assert(runtimeFailureExit == runtime::programRefused, "the launcher reads this return as a refusal");

// Holds the one running program's loaded image, session, window system, DLL command table and exit
// routine. The plain service functions reach it through current, and as a CommandHost it lets
// library commands load and destroy windows.
class Runtime final : public CommandHost {
public:
    // Only a reference to the handed program is kept, so the caller's Program must outlive the
    // Runtime.
    explicit Runtime(const runtime::Program& program) : handed_(program) {}

    int run();

    // Services
    // The program stops where it stands: no timer ticks and no event arrives while the box is up.
    [[noreturn]] void reportRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
        // windows_ is null before run builds it and after end resets it, so an error raised then
        // skips the halt.
        if (windows_) windows_->halt();
        WindowSystem::showRuntimeError(code, routine, position);
        end(runtimeErrorExit);
    }

    std::uint64_t readProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property) {
        // The result holds either an integer zero-extended from 32 bits or a pointer to a fresh
        // NUL-terminated copy of the text taken from allocate, which is malloc memory that release
        // can free.
        auto value = windows_->read(windowId, unitId, property);
        if (!value) return 0;
        // Example: an interval of -1 reads back as 0xFFFFFFFF, not sign-extended to 64 bits.
        if (const auto* number = std::get_if<std::int32_t>(&*value)) return static_cast<std::uint32_t>(*number);
        const auto& text = std::get<std::string>(*value);
        if (text.empty()) return 0; // null is the empty text
        auto* block = static_cast<char*>(allocate(static_cast<std::uint32_t>(text.size() + 1)));
        std::memcpy(block, text.c_str(), text.size() + 1);
        return reinterpret_cast<std::uintptr_t>(block);
    }

    void writeProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, std::uint32_t low,
                       std::uint32_t high) {
        switch (windows_->typeOf(windowId, unitId, property)) {
        case PropertyType::text: {
            // The text pointer arrives split into two 32-bit halves; a null pointer is written as
            // empty text.
            const auto bits = std::uint64_t{low} | (std::uint64_t{high} << 32);
            const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(bits));
            std::string bytes(text ? text : "");
            // Only a write the window system accepted is reported to the session.
            if (windows_->write(windowId, unitId, property, bytes))
                session_->textWritten(windowId, unitId, property, bytes);
            break;
        }
        // An integer property takes only the low half, read as signed.
        case PropertyType::integer: windows_->write(windowId, unitId, property, static_cast<std::int32_t>(low)); break;
        // An unknown property is logged and skipped rather than ending the program.
        case PropertyType::none:
            std::fprintf(stderr, "korvane: no property %u on control 0x%08X of window 0x%08X; write ignored\n",
                         property, unitId, windowId);
            break;
        }
    }

    void* allocate(std::uint32_t size) override {
        // A zero-size request is raised to one byte, since malloc(0) may return null, which would
        // read here as out of memory.
        void* block = std::malloc(size ? size : 1);
        if (!block) {
            std::fputs("korvane: out of memory\n", stderr);
            std::abort();
        }
        return block;
    }

    [[noreturn]] void exitProgram(std::int32_t code) { end(code); }

    void runMessageLoop() { windows_->runMessageLoop(); }

    void loadStartWindow(std::uint32_t windowId) {
        // This fails only when the image has no such window or that window has no unit records.
        if (!windows_->loadStartWindow(windowId)) {
            std::fprintf(stderr, "korvane: the program has no window 0x%08X to start with\n", windowId);
            end(runtimeFailureExit);
        }
    }

    // A later registration replaces the earlier one; only the last one registered runs in end.
    void registerExitRoutine(runtime::Routine routine) { exitRoutine_ = routine; }

    std::uint32_t callDllCommand(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args,
                                 std::int32_t* stackChange) {
        std::uint32_t result = 0;
        std::int32_t change = 0;
        // An undeclared index makes call return false, and badCall then ends the process, so
        // change and result are used only after a successful call.
        if (!dllCommands_.call(index, argCount, args, change, result))
            badCall("DLL command " + std::to_string(index) + " is not declared by the program");
        // stackChange may be null when the caller does not need the adjustment.
        if (stackChange) *stackChange = change;
        return result;
    }

    // CommandHost
    // Loading a window that is open already only raises it; a dialog load returns once the
    // dialog has closed.
    void loadWindow(runtime::WindowRef window, bool dialog) override {
        // checkWindowRef ends the program on a bad reference, so the window system only ever sees
        // valid ids.
        checkWindowRef(window);
        if (dialog)
            windows_->loadDialog(window.windowId);
        else
            windows_->loadWindow(window.windowId);
    }
    // Destroying a window that is not open does nothing.
    void destroyWindow(runtime::WindowRef window) override {
        checkWindowRef(window);
        windows_->destroyWindow(window.windowId);
    }
    void badCall(const std::string& message) override {
        std::fprintf(stderr, "korvane: %s\n", message.c_str());
        end(runtimeFailureExit);
    }

private:
    // A reference to no window of the program, or one naming another unit than the window's own
    // record, is a defect of the program: it ends with a message.
    void checkWindowRef(runtime::WindowRef window) {
        // ownUnitId is empty both for an unknown window and for one with no unit records.
        const auto ownUnit = windows_->ownUnitId(window.windowId);
        // The longest message, the unit mismatch with its three 8-digit hex values, is 60
        // characters, which fits with room to spare.
        char message[96];
        if (!ownUnit) {
            std::snprintf(message, sizeof message, "the program has no window 0x%08X", window.windowId);
            badCall(message);
        } else if (*ownUnit != window.unitId) {
            std::snprintf(message, sizeof message, "unit 0x%08X is not window 0x%08X itself (0x%08X)", window.unitId,
                          window.windowId, *ownUnit);
            badCall(message);
        }
    }

    void raise(std::uint32_t handler) {
        // A kind mismatch makes resolve return null, so the event is dropped after the message.
        if (const auto* routine = resolve(handler, runtime::RoutineKind::plain))
            session_->runHandler(handler, [&] { routine->plain(); });
    }
    void raiseStepped(std::uint32_t handler, std::int32_t step) {
        if (const auto* routine = resolve(handler, runtime::RoutineKind::stepped))
            session_->runHandler(handler, [&] { routine->stepped(step); });
    }
    // The loader has checked every binding; a routine missing here would be a runtime defect.
    const runtime::CodeEntry* resolve(std::uint32_t handler, runtime::RoutineKind kind) {
        // The routine must be of the expected kind: calling a stepped routine as plain, or the
        // reverse, would use the wrong signature.
        auto routine = program_.routineAt(handler);
        if (!routine || (*routine)->kind != kind) {
            std::fprintf(stderr, "korvane: no routine at code offset 0x%X for this event\n", handler);
            return nullptr;
        }
        return *routine;
    }
    [[noreturn]] void end(int code) {
        // The shut-down routine runs once, however the program ends.
        if (auto routine = std::exchange(exitRoutine_, nullptr)) routine();
        // Windows close before the session finishes; the null checks let end run even when run
        // never built them.
        if (windows_) windows_->closeAll();
        windows_.reset();
        if (session_) session_->finish();
        session_.reset();
        std::fflush(nullptr);
        std::exit(code);
    }

    const runtime::Program& handed_;
    LoadedProgram program_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<WindowSystem> windows_;
    runtime::Routine exitRoutine_ = nullptr;
    DllCommandTable dllCommands_;
};

// Set once by startProgram before run. The service table holds plain function pointers with no
// context, so they reach the runtime through this.
Runtime* current = nullptr;

namespace service {
[[noreturn]] void reportRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
    current->reportRuntimeError(code, routine, position);
}
std::uint32_t callDllCommand(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args,
                             std::int32_t* stackChange) {
    return current->callDllCommand(index, argCount, args, stackChange);
}
std::uint64_t callLibraryCommand(std::uint32_t command, std::uint32_t count, const runtime::ArgRecord* args) {
    return runLibraryCommand(command, {args, count}, *current);
}
// The unnamed int32 argument is accepted and not used; writeProperty treats its own the same way.
std::uint64_t readProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, std::int32_t) {
    return current->readProperty(windowId, unitId, property);
}
void writeProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, std::int32_t,
                   std::uint32_t low, std::uint32_t high) {
    current->writeProperty(windowId, unitId, property, low, high);
}
void* allocate(std::uint32_t size) { return current->allocate(size); }
// Every block from allocate comes from malloc, so free releases it.
void release(void* block) { std::free(block); }
[[noreturn]] void exitProgram(std::int32_t code) { current->exitProgram(code); }
void runMessageLoop() { current->runMessageLoop(); }
void loadStartWindow(std::uint32_t windowId) { current->loadStartWindow(windowId); }
void registerExitRoutine(std::uint32_t, runtime::Routine routine) { current->registerExitRoutine(routine); }
} // namespace service

// Designated initializers must follow the struct's declared order; the unused slots stay null.
const runtime::ServiceTable serviceTable{
    .reportRuntimeError = service::reportRuntimeError,
    .callDllCommand = service::callDllCommand,
    .unused08 = nullptr,
    .callLibraryCommand = service::callLibraryCommand,
    .readProperty = service::readProperty,
    .writeProperty = service::writeProperty,
    .allocate = service::allocate,
    .unused1C = nullptr,
    .release = service::release,
    .exitProgram = service::exitProgram,
    .runMessageLoop = service::runMessageLoop,
    .loadStartWindow = service::loadStartWindow,
    .registerExitRoutine = service::registerExitRoutine,
};

int Runtime::run() {
    // The loader receives the service table as well, alongside the image and its routines.
    auto loaded = loadProgram(handed_.image, handed_.routines, &serviceTable);
    if (!loaded) {
        std::fprintf(stderr, "korvane: the program image is not valid: %s\n", loaded.error().c_str());
        return runtimeFailureExit;
    }
    program_ = std::move(*loaded);
    auto dll = DllCommandTable::resolve(program_.dllCommands());
    if (!dll) {
        std::fprintf(stderr, "korvane: %s\n", dll.error().c_str());
        return runtimeFailureExit;
    }
    dllCommands_ = std::move(*dll);
    const auto* entry = *program_.routineAt(program_.entryOffset); // checked by the loader
    // The session gets end(0) as its way to stop the program, together with the platform services
    // it calls.
    session_ = std::make_unique<Session>(handed_.keyActions, [this] { end(0); },
                                         SessionServices{platform::catchShutdownRequests, startToolkit,
                                                         platform::openUserNotices, platform::lookupSetting,
                                                         platform::settingNames});
    // Button and timer events come back as handler offsets for raise; spinner steps carry their +1
    // or -1 to raiseStepped.
    windows_ = std::make_unique<WindowSystem>(
        program_.windows, EventSink{[this](std::uint32_t h) { raise(h); },
                                    [this](std::uint32_t h, std::int32_t step) { raiseStepped(h, step); }});
    // attach gives the session a way to close the start window and to install key bindings;
    // windows_ already exists when it runs.
    session_->attach({[this] { if (windows_) windows_->closeStartWindow(); },
                      [this](std::vector<KeyBinding> bindings) { windows_->setKeyBindings(std::move(bindings)); }});
    *handed_.serviceTableSlot = &serviceTable;
    // The slot is filled only once the session and windows exist, just before the entry routine
    // runs.
    entry->plain();
    // The entry routine ends the program itself; falling out of it is a normal end as well.
    end(0);
}

int startProgram(const void* image) {
    const auto* program = static_cast<const runtime::Program*>(image);
    // A null pointer, wrong magic or missing slot is refused before anything is built.
    if (!program || program->magic != runtime::programMagic || !program->serviceTableSlot) {
        std::fputs("korvane: the program handed to the runtime is not valid\n", stderr);
        return runtimeFailureExit;
    }
    // The Runtime is never deleted, since end leaves through std::exit; a second call in the same
    // process is refused.
    static Runtime* runtime = nullptr;
    if (runtime) return runtimeFailureExit; // one program per process
    runtime = new Runtime(*program);
    current = runtime;
    return runtime->run();
}

} // namespace
} // namespace corelib

// The one export the launcher looks for. 1000 is the interface version the launcher speaks.
// KORVANE_EXPORT is the platform's export marking, set by the build.
extern "C" KORVANE_EXPORT void* GetNewSock(std::int32_t version) {
    // Any other version gets null, which the launcher sees as no entry point.
    if (version != 1000) return nullptr;
    return reinterpret_cast<void*>(&corelib::startProgram);
}
