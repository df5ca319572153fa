// What the launcher hands the runtime library: the application's program. The runtime stores
// its service table where the program asks before it calls anything, resolves every routine a
// window binding or the header names by its code offset, and builds windows from the forms.
#pragma once

#include <cstdint>
#include <span>

#include "service_table.h"

namespace image { struct Window; }

namespace runtime {

enum class RoutineKind : std::uint32_t {
    plain,   // no arguments: entry, shut-down, clicks and ticks
    stepped, // one signed 32-bit argument: spinner steps
};

using SteppedRoutine = void (*)(std::int32_t step);

// One routine of the code section, named by its code offset.
struct CodeEntry {
    std::uint32_t offset;
    RoutineKind kind;
    Routine plain;
    SteppedRoutine stepped;
};

// One operating-system function the program calls, by library file name and function name.
struct DllCommand {
    const char* library;
    const char* function;
};

inline constexpr std::uint32_t programMagic = 0x4B4E5031; // "KNP1"

struct Program {
    std::uint32_t magic;
    const ServiceTable** serviceTableSlot;
    std::uint32_t entryOffset;
    std::span<const CodeEntry> code;
    std::span<const image::Window> forms;
    std::span<const DllCommand> dllCommands; // indexed by DLL-command number
};

// Finds a routine by code offset; null when the code section has none there.
const CodeEntry* findRoutine(std::span<const CodeEntry> code, std::uint32_t offset);

} // namespace runtime
