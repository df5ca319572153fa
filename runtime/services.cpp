/*
 * Wraps each slot of the runtime's service table in a typed call that reads the table through the
 * pointer the loader stores in serviceTableSlot, so that pointer must be set before any wrapper
 * runs. Texts and integers are packed into and unpacked from the table's fixed-width words here.
 * The two services that must not return are followed by abort, should the runtime return from
 * them.
 */
#include "services.h"

#include <cstdlib>

namespace runtime {

// Returns a reference so the loader can store into the same function-local variable that
// services() later reads; it stays null until then.
const ServiceTable*& serviceTableSlot() {
    static const ServiceTable* table = nullptr;
    return table;
}

// There is no null check, so the slot must already hold the table.
const ServiceTable& services() { return *serviceTableSlot(); }

void* allocate(std::uint32_t size) { return services().allocate(size); }

void release(void* block) {
    // Null is the empty text or byte set, so it is not passed on to the runtime.
    if (block) services().release(block);
}

OwnedText readText(ControlRef c, Property p) {
    auto value = services().readProperty(c.windowId, c.unitId, static_cast<std::uint32_t>(p), propertyReservedWord);
    // Only a pointer's width of the 64-bit result is kept; a null result, the empty text, is
    // wrapped as it is.
    return OwnedText(reinterpret_cast<TextRef>(static_cast<std::uintptr_t>(value)));
}

std::int32_t readInteger(ControlRef c, Property p) {
    auto value = services().readProperty(c.windowId, c.unitId, static_cast<std::uint32_t>(p), propertyReservedWord);
    // Takes the low 32 bits and reinterprets them as signed, so 0xFFFFFFFF reads as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void writeText(ControlRef c, Property p, const char* text) {
    // The pointer is split into a low and a high word; where pointers are 32 bits wide the high
    // word is 0.
    auto bits = std::uint64_t{reinterpret_cast<std::uintptr_t>(text)};
    services().writeProperty(c.windowId, c.unitId, static_cast<std::uint32_t>(p), propertyReservedWord,
                             static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
}

void writeInteger(ControlRef c, Property p, std::int32_t value) {
    services().writeProperty(c.windowId, c.unitId, static_cast<std::uint32_t>(p), propertyReservedWord,
                             static_cast<std::uint32_t>(value), 0);
}

void loadStartWindow(std::uint32_t windowId) { services().loadStartWindow(windowId); }
void runMessageLoop() { services().runMessageLoop(); }
void exitProgram(std::int32_t code) {
    services().exitProgram(code);
    std::abort(); // a runtime whose exit returned
}
void registerExitRoutine(Routine routine) { services().registerExitRoutine(exitRoutineKind, routine); }

std::uint32_t callDllCommand(std::uint32_t index, std::initializer_list<std::uintptr_t> args, ErrorSite site) {
    std::int32_t stackChange = 0;
    const auto result =
        services().callDllCommand(index, static_cast<std::uint32_t>(args.size()), args.begin(), &stackChange);
    // reportRuntimeError never returns, so a call that changed the stack never returns its result;
    // only a change of 0 lets the caller go on.
    if (stackChange != 0) reportRuntimeError(RuntimeError::stackChanged, site.routine, site.position);
    return result;
}

void reportRuntimeError(RuntimeError code, std::uint32_t routine, std::uint32_t position) {
    services().reportRuntimeError(static_cast<std::uint32_t>(code), routine, position);
    std::abort(); // a runtime whose report returned
}

} // namespace runtime
