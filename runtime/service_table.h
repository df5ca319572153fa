// The runtime's service table: one entry per 4-byte slot of the table the program image's
// stubs jump through. A 64-bit host keeps the slot numbers; an entry is as wide as a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arg_record.h"

namespace runtime {

enum class ServiceSlot : std::uint32_t {
    reportRuntimeError = 0x00,
    callDllCommand = 0x04,
    callLibraryCommand = 0x0C,
    readProperty = 0x10,
    writeProperty = 0x14,
    allocate = 0x18,
    release = 0x20,
    exitProgram = 0x24,
    runMessageLoop = 0x28,
    loadStartWindow = 0x2C,
    registerExitRoutine = 0x30,
};

enum class RuntimeError : std::uint32_t {
    indexAboveCount = 1,
    indexBelowOne = 4,
    stackChanged = 6,
};

using Routine = void (*)();

struct ServiceTable {
    // Never returns (nor does exitProgram); the standard attribute belongs to functions, not to
    // pointers, so the wrappers in services.cpp say it instead.
    void (*reportRuntimeError)(std::uint32_t code, std::uint32_t routine, std::uint32_t position);
    // The platform function's own arguments, first argument first; pointers fill a whole word.
    // `stackChange` receives how many argument words the call left behind (or took beyond those
    // passed): anything but 0 means the declaration does not match the function, which then is
    // not called.
    std::uint32_t (*callDllCommand)(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args,
                                    std::int32_t* stackChange);
    void* unused08;
    // 64-bit results (64-bit integers, doubles) use the whole result; others its low 32 bits.
    std::uint64_t (*callLibraryCommand)(std::uint32_t command, std::uint32_t argCount, const ArgRecord* args);
    // A text property comes back as a new block (or null for the empty text), an integer as itself.
    std::uint64_t (*readProperty)(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                                  std::int32_t reserved);
    // A text is (pointer low, pointer high), an integer (value, 0). The text is copied.
    void (*writeProperty)(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, std::int32_t reserved,
                          std::uint32_t low, std::uint32_t high);
    void* (*allocate)(std::uint32_t size);
    void* unused1C;
    void (*release)(void* block);
    void (*exitProgram)(std::int32_t code);
    void (*runMessageLoop)();
    void (*loadStartWindow)(std::uint32_t windowId);
    void (*registerExitRoutine)(std::uint32_t kind, Routine routine);
};

constexpr std::size_t slotIndex(ServiceSlot slot) { return static_cast<std::uint32_t>(slot) / 4; }

#define KORVANE_CHECK_SLOT(field, slot)                                                                                \
    static_assert(offsetof(ServiceTable, field) == slotIndex(ServiceSlot::slot) * sizeof(void*))
KORVANE_CHECK_SLOT(reportRuntimeError, reportRuntimeError);
KORVANE_CHECK_SLOT(callDllCommand, callDllCommand);
KORVANE_CHECK_SLOT(callLibraryCommand, callLibraryCommand);
KORVANE_CHECK_SLOT(readProperty, readProperty);
KORVANE_CHECK_SLOT(writeProperty, writeProperty);
KORVANE_CHECK_SLOT(allocate, allocate);
KORVANE_CHECK_SLOT(release, release);
KORVANE_CHECK_SLOT(exitProgram, exitProgram);
KORVANE_CHECK_SLOT(runMessageLoop, runMessageLoop);
KORVANE_CHECK_SLOT(loadStartWindow, loadStartWindow);
KORVANE_CHECK_SLOT(registerExitRoutine, registerExitRoutine);
#undef KORVANE_CHECK_SLOT

// The fourth word of every property call.
inline constexpr std::int32_t propertyReservedWord = -1;
// The kind the application registers its shut-down routine with.
inline constexpr std::uint32_t exitRoutineKind = 3;

} // namespace runtime
