// What the launcher hands the runtime library: the program image and the executable's routines.
// The runtime stores its service table where the program asks before it calls anything, reads the
// image, resolves every routine the image names by code offset through the code section's routine
// records (image/native_code.h) to this table, and builds windows from the image's forms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "service_table.h"

namespace runtime {

// The numbers are those of the code section's routine records.
enum class RoutineKind : std::uint32_t {
    plain = 0,   // no arguments: entry, shut-down, clicks and ticks
    stepped = 1, // one signed 32-bit argument: spinner steps
    method = 2,  // a method of the port class, called by the program through its own table
};

using SteppedRoutine = void (*)(std::int32_t step);

// One routine of the program, known by its code offset.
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

// A click the keyboard can raise: the button (window id, unit id), its default keys, and the name
// under which the user's settings may give it others.
struct KeyAction {
    std::string_view name;
    std::string_view defaultKeys; // keys in the settings' notation ("F2; Space"), several separated by ";"
    std::uint32_t windowId = 0;
    std::uint32_t unitId = 0;
};

inline constexpr std::uint32_t programMagic = 0x4B4E5033; // "KNP3"

// What the image-loading entry returns when it refuses the program it was handed; any other
// return means the program ran.
inline constexpr int programRefused = 255;

struct Program {
    std::uint32_t magic;
    const ServiceTable** serviceTableSlot;
    std::span<const std::uint8_t> image; // the program image the build wrote
    std::span<const CodeEntry> routines; // indexed by routine number
    std::span<const KeyAction> keyActions;
};

// Finds a routine by code offset; null when the code section has none there.
const CodeEntry* findRoutine(std::span<const CodeEntry> code, std::uint32_t offset);

} // namespace runtime
