// Everything an image must be before it is run, checked in one place: the runtime's loader runs
// it and then binds the routines to the executable; the inspector's verify runs it alone. Beyond
// a sound format that means windows that can be shown and a DLL-command table that declares each
// function once: the format carries no checksum, so these are the faults one changed byte is
// caught by.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fixups.h"
#include "program_image.h"
#include "runtime/program.h"
#include "window_layout.h"
#include "window_layout_reader.h"

namespace image {

// A routine the image names by code offset, and the kind it must be; none for the addresses a
// section hands on (the port class's method table, the shut-down routine), which may be any.
struct RoutineUse {
    std::uint32_t codeOffset = 0;
    std::optional<runtime::RoutineKind> kind;
    std::string where; // for messages: "entry routine (0x3c)", "window 0x52010001, unit 0x… binding"
};

struct CheckedProgram {
    ProgramImage image;
    LoadedSections sections; // fixed-up copies
    std::vector<Window> windows;
    std::vector<DllCommandNames> dllNames;
    std::uint32_t entryOffset = 0;
    std::vector<RoutineUse> routineUses; // each has a routine record of its kind in the code section
};

// The container and its fixups (service-table places get `serviceTable`, the others the copies'
// own addresses), the library list, windows no screen can show, DLL functions declared twice, the
// entry routine, the library of every unit's type, and a routine record of the right kind behind
// every routine the image names. Every error names where it was found.
std::expected<CheckedProgram, std::string> checkProgram(std::span<const std::uint8_t> bytes,
                                                        std::uint32_t serviceTable);

// A window is 1 to 16384 pixels each way, a control 0 to 16384 (a control of no size is simply
// not seen); left and top lie within ±32768. Anything else is damage: no screen shows it.
inline constexpr std::int32_t largestSize = 16384;
inline constexpr std::int32_t farthestPosition = 32768;

// Every unit of every window; `geometryAt` as readWindowLayouts gives it. Errors name the window,
// the unit, the field, its value and its offset in the form section's data.
std::expected<void, std::string> checkWindowGeometry(std::span<const Window> windows,
                                                     const GeometryOffsets& geometryAt);

// The same function of the same library declared twice: a library's name is compared as the
// platform finds it (case aside, with or without ".dll"), a function's exactly.
std::expected<void, std::string> checkDllCommands(std::span<const DllCommandNames> names);

// "a routine without arguments", "a routine taking a step", "a method".
const char* routineKindName(runtime::RoutineKind kind);

} // namespace image
