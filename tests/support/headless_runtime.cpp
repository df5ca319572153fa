/*
 * Implements the runtime's service table over in-memory state, so program code runs with no
 * windows. The constructor installs Services::table in the global service slot and points current_
 * at itself, and each static service reaches the live instance through it; the destructor puts the
 * previous table back. Loading a window turns each unit into a Cell, keyed by window and unit id,
 * holding its text or interval, its bindings and a write count. Services read and write these
 * cells, and click, tick and spin run the routines a cell's bindings name. Misuse throws
 * BadRuntimeCall, while runtime errors and exits become exceptions the tests catch.
 */
#include "headless_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "runtime/services.h"
#include "runtime/properties.h"

namespace testing_support {

// Set by the constructor and cleared by the destructor; the constructor refuses to run while it is
// set.
HeadlessRuntime* HeadlessRuntime::current_ = nullptr;

namespace {
// A function-local static, so the set exists before the first allocation. It holds every block
// handed out and not yet released, letting release reject pointers it never gave.
std::set<void*>& liveSet() {
    static std::set<void*> blocks;
    return blocks;
}
// Formats both ids as eight-digit hex for error messages, for example "(0x00000001, 0x00000000)".
std::string describe(std::uint32_t windowId, std::uint32_t unitId) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(0x%08X, 0x%08X)", windowId, unitId);
    return buffer;
}
} // namespace

// Every member is static because the table holds plain function pointers; each one finds the
// runtime through current_.
struct Services {
    static HeadlessRuntime& rt() { return *HeadlessRuntime::current_; }

    // Throws instead of ending the process, so a test can check the code, routine and position.
    [[noreturn]] static void reportRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
        throw RuntimeErrorReported{code, routine, position};
    }
    static std::uint32_t callDllCommand(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args,
                                        std::int32_t* stackChange) {
        std::uint32_t result = 0;
        std::int32_t change = 0;
        // An index the DLL table cannot call throws. The call counter and stackChange are written
        // only after a successful call.
        if (!rt().dll_.call(index, argCount, args, change, result))
            throw BadRuntimeCall("DLL command " + std::to_string(index) + " is not declared");
        ++rt().dllCalls_[index];
        *stackChange = change;
        return result;
    }
    static std::uint64_t callLibraryCommand(std::uint32_t command, std::uint32_t count,
                                            const runtime::ArgRecord* args) {
        // Packs pointer and count into a span for the same dispatcher the library tests call
        // directly.
        return corelib::runLibraryCommand(command, {args, count}, rt());
    }
    // Buttons expose only caption, timers expose no text property, and every other type exposes
    // text.
    static bool isTextProperty(const HeadlessRuntime::Cell& c, std::uint32_t property) {
        if (c.typeId == image::typeId::button) return property == runtime::number(runtime::Property::caption);
        return property == runtime::number(runtime::Property::text) && c.typeId != image::typeId::timer;
    }
    static std::uint64_t readProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                                      std::int32_t reserved) {
        // The reserved word must be -1.
        if (reserved != -1) throw BadRuntimeCall("property read without the -1 word");
        const auto& c = rt().cell({windowId, unitId});
        // An interval comes back zero-extended in the low 32 bits.
        if (c.typeId == image::typeId::timer && property == runtime::number(runtime::interval))
            return static_cast<std::uint32_t>(c.interval);
        if (!isTextProperty(c, property))
            throw BadRuntimeCall("no property " + std::to_string(property) + " on " + describe(windowId, unitId));
        // An empty text returns 0 (null) rather than allocating. Otherwise the caller gets a fresh
        // block with its terminator, so "AB" takes 3 bytes, and that block counts as live until
        // released.
        if (c.text.empty()) return 0;
        auto* block = static_cast<char*>(rt().allocate(static_cast<std::uint32_t>(c.text.size() + 1)));
        std::memcpy(block, c.text.c_str(), c.text.size() + 1);
        return reinterpret_cast<std::uintptr_t>(block);
    }
    static void writeProperty(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                              std::int32_t reserved, std::uint32_t low, std::uint32_t high) {
        if (reserved != -1) throw BadRuntimeCall("property write without the -1 word");
        auto& c = rt().cell({windowId, unitId});
        // Counted before the property is checked, so even a rejected write raises the count.
        ++c.writes;
        if (c.typeId == image::typeId::timer && property == runtime::number(runtime::interval)) {
            if (high != 0) throw BadRuntimeCall("interval written with a high word");
            c.interval = static_cast<std::int32_t>(low);
            return;
        }
        if (!isTextProperty(c, property))
            throw BadRuntimeCall("no property " + std::to_string(property) + " on " + describe(windowId, unitId));
        const auto* text =
            reinterpret_cast<const char*>(static_cast<std::uintptr_t>(std::uint64_t{low} | std::uint64_t{high} << 32));
        if (!text) throw BadRuntimeCall("null text written to " + describe(windowId, unitId));
        c.text = text;
    }
    static void notify(const char* service, std::uintptr_t argument) {
        // Lets a test observe each named service before it acts.
        if (rt().onService) rt().onService(service, argument);
    }
    static void* allocate(std::uint32_t size) {
        notify("allocate", size);
        return rt().allocate(size);
    }
    static void release(void* block) {
        // Notifies before validating, so observers also see bad releases. A second release of the
        // same block fails its erase and throws.
        notify("release", reinterpret_cast<std::uintptr_t>(block));
        if (!block) throw BadRuntimeCall("release of null");
        if (!liveSet().erase(block)) throw BadRuntimeCall("release of a block the runtime did not hand out");
        --rt().liveBlocks_;
        std::free(block);
    }
    [[noreturn]] static void exitProgram(std::int32_t code) {
        notify("exitProgram", static_cast<std::uintptr_t>(code));
        // exchange clears the routine before calling it, so an exit from inside the routine does
        // not run it again. Then ProgramExited carries the code up to the test.
        if (auto routine = std::exchange(rt().exitRoutine_, nullptr)) routine();
        throw ProgramExited{code};
    }
    static void runMessageLoop() {
        notify("runMessageLoop", 0);
        // No loop runs; the runtime only records that one was asked for.
        rt().messageLoopRan_ = true;
    }
    static void loadStartWindow(std::uint32_t windowId) {
        notify("loadStartWindow", windowId);
        rt().load(windowId);
    }
    static void registerExitRoutine(std::uint32_t kind, runtime::Routine routine) {
        notify("registerExitRoutine", kind);
        // Only exitRoutineKind is accepted, and a later registration replaces the earlier one.
        if (kind != runtime::exitRoutineKind)
            throw BadRuntimeCall("exit routine registered with kind " + std::to_string(kind));
        rt().exitRoutine_ = routine;
    }

    // Designated initialisers tie each function to its slot, and the two unused slots stay null.
    static constexpr runtime::ServiceTable table{
        .reportRuntimeError = reportRuntimeError,
        .callDllCommand = callDllCommand,
        .unused08 = nullptr,
        .callLibraryCommand = callLibraryCommand,
        .readProperty = readProperty,
        .writeProperty = writeProperty,
        .allocate = allocate,
        .unused1C = nullptr,
        .release = release,
        .exitProgram = exitProgram,
        .runMessageLoop = runMessageLoop,
        .loadStartWindow = loadStartWindow,
        .registerExitRoutine = registerExitRoutine,
    };
};

HeadlessRuntime::HeadlessRuntime(std::vector<image::Window> forms, std::span<const runtime::CodeEntry> code,
                                 std::span<const runtime::DllCommand> dllCommands)
    : forms_(std::move(forms)), resolve_([code](std::uint32_t offset) { return runtime::findRoutine(code, offset); }) {
    // The DLL table is resolved before current_ is checked or set, so a failure here leaves no
    // table installed.
    auto dll = corelib::DllCommandTable::resolve(dllCommands);
    if (!dll) throw BadRuntimeCall(dll.error());
    dll_ = std::move(*dll);
    if (current_) throw BadRuntimeCall("one headless runtime at a time");
    current_ = this;
    // The previous slot value is kept so the destructor can restore it.
    previous_ = std::exchange(runtime::serviceTableSlot(), &Services::table);
}

// Delegates and then replaces the resolver, so bindings find routines through the loaded program.
// The program is captured by reference and must outlive this runtime.
HeadlessRuntime::HeadlessRuntime(const corelib::LoadedProgram& program)
    : HeadlessRuntime(program.windows, {}, program.dllCommands()) {
    resolve_ = [&program](std::uint32_t offset) -> const runtime::CodeEntry* {
        auto routine = program.routineAt(offset);
        return routine ? *routine : nullptr;
    };
}

HeadlessRuntime::~HeadlessRuntime() {
    runtime::serviceTableSlot() = previous_;
    current_ = nullptr;
}

// Labels and edit boxes take their text, while buttons, transparent labels and windows take their
// caption. Timers take their interval, and other property types leave the cell's defaults. Loading
// a window again overwrites its cells, resetting write counts, and adds a second entry to loaded_.
void HeadlessRuntime::load(std::uint32_t windowId) {
    const auto* window = image::findWindow(forms_, windowId);
    if (!window) throw BadRuntimeCall("no window " + describe(windowId, 0));
    for (const auto& unit : window->units) {
        Cell c;
        c.typeId = unit.typeId;
        c.bindings = unit.bindings;
        std::visit(
            [&c](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, image::LabelProperties> || std::is_same_v<P, image::EditBoxProperties>)
                    c.text = p.text;
                else if constexpr (std::is_same_v<P, image::ButtonProperties> ||
                                   std::is_same_v<P, image::TransparentLabelProperties> ||
                                   std::is_same_v<P, image::WindowProperties>)
                    c.text = p.caption;
                else if constexpr (std::is_same_v<P, image::TimerProperties>)
                    c.interval = static_cast<std::int32_t>(p.interval);
            },
            unit.properties);
        cells_[{windowId, unit.unitId}] = std::move(c);
    }
    loaded_.push_back(windowId);
}

bool HeadlessRuntime::isLoaded(std::uint32_t windowId) const {
    return std::find(loaded_.begin(), loaded_.end(), windowId) != loaded_.end();
}

HeadlessRuntime::Cell& HeadlessRuntime::cell(runtime::ControlRef c) {
    auto it = cells_.find({c.windowId, c.unitId});
    // An unknown window and unit pair throws instead of creating a cell.
    if (it == cells_.end()) throw BadRuntimeCall("no control " + describe(c.windowId, c.unitId));
    return it->second;
}

const HeadlessRuntime::Cell& HeadlessRuntime::cell(runtime::ControlRef c) const {
    // Reuses the non-const lookup, which changes nothing.
    return const_cast<HeadlessRuntime*>(this)->cell(c);
}

std::string HeadlessRuntime::text(runtime::ControlRef c) const { return cell(c).text; }
std::int32_t HeadlessRuntime::interval(runtime::ControlRef c) const { return cell(c).interval; }
void HeadlessRuntime::setText(runtime::ControlRef c, std::string gbk) { cell(c).text = std::move(gbk); }
void HeadlessRuntime::setInterval(runtime::ControlRef c, std::int32_t v) { cell(c).interval = v; }
int HeadlessRuntime::dllCalls(std::uint32_t index) const {
    // An index never called reads as 0 without adding an entry.
    auto it = dllCalls_.find(index);
    return it == dllCalls_.end() ? 0 : it->second;
}

int HeadlessRuntime::writeCount(runtime::ControlRef c) const { return cell(c).writes; }

// Runs every binding in order. A spin (non-null step) needs stepped routines and any other event
// needs plain ones. An unresolved offset or a kind mismatch throws, possibly after earlier
// bindings have already run.
void HeadlessRuntime::raise(const Cell& c, const std::int32_t* step) {
    for (const auto& binding : c.bindings) {
        const auto* routine = resolve_(binding.handler);
        if (!routine)
            throw BadRuntimeCall("binding names code offset " + std::to_string(binding.handler) + " with no routine");
        if (step) {
            if (routine->kind != runtime::RoutineKind::stepped) throw BadRuntimeCall("spin bound to a plain routine");
            routine->stepped(*step);
        } else {
            if (routine->kind != runtime::RoutineKind::plain) throw BadRuntimeCall("event bound to a stepped routine");
            routine->plain();
        }
    }
}

void HeadlessRuntime::click(runtime::ControlRef button) {
    const auto& c = cell(button);
    if (c.typeId != image::typeId::button) throw BadRuntimeCall("click on a control that is no button");
    raise(c, nullptr);
}

bool HeadlessRuntime::tick(runtime::ControlRef timer) {
    const auto& c = cell(timer);
    if (c.typeId != image::typeId::timer) throw BadRuntimeCall("tick on a control that is no timer");
    // Interval 0 means the timer is stopped. The tick returns false without running anything,
    // which is how the tests see a stopped timer.
    if (c.interval == 0) return false;
    raise(c, nullptr);
    return true;
}

void HeadlessRuntime::spin(runtime::ControlRef spinner, std::int32_t step) {
    const auto& c = cell(spinner);
    if (c.typeId != image::typeId::spinner) throw BadRuntimeCall("spin on a control that is no spinner");
    raise(c, &step);
}

void* HeadlessRuntime::allocate(std::uint32_t size) {
    // Size 0 asks for one byte, so every block is a real allocation the set can track.
    void* block = std::malloc(size ? size : 1);
    liveSet().insert(block);
    ++liveBlocks_;
    return block;
}

// The bool argument is ignored.
void HeadlessRuntime::loadWindow(runtime::WindowRef window, bool) { load(window.windowId); }

void HeadlessRuntime::destroyWindow(runtime::WindowRef window) {
    // Drops every cell of the window and every entry for it in loaded_.
    std::erase_if(cells_, [&](const auto& entry) { return entry.first.first == window.windowId; });
    std::erase(loaded_, window.windowId);
}

void HeadlessRuntime::badCall(const std::string& message) { throw BadRuntimeCall(message); }

} // namespace testing_support
