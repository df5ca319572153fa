// How a native build's code section names its routines.
//
// The program image keeps the layout of a compiled program: event bindings, the header's entry
// routine and the port class's method table name routines by their offset into the code section.
// A native build has no machine code to put there; instead, at each routine's code offset it
// stores a 16-byte routine record, and the executable hands the runtime its routines in a table
// indexed by routine number:
//
//   offset 0  u32  marker 0x4E54524B ("KRTN")
//   offset 4  u32  routine number: the index into the executable's routine table
//   offset 8  u32  kind: 0 no arguments, 1 one signed 32-bit argument (a spinner's step),
//                  2 a method of the port class (called by the program itself, never by the runtime)
//   offset 12 u32  0
//
// Every other byte of the section is 0, except the service entry stubs at its end: one indirect
// jump (FF 25 and the slot's offset) per runtime service, in the order the image stores them,
// each operand a service-table fixup.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "runtime/program.h"
#include "runtime/service_table.h"

namespace image::nativeCode {

inline constexpr std::uint32_t recordMarker = 0x4E54524B;
inline constexpr std::uint32_t recordSize = 16;
inline constexpr std::uint32_t stubSize = 6;

// The kind a record carries is the kind of the routine the executable hands the runtime.
using runtime::RoutineKind;

struct RoutineRecord {
    std::uint32_t number = 0;
    RoutineKind kind = RoutineKind::plain;
};

// The service slots the stubs jump through, in stored order.
inline constexpr auto stubSlots = [] {
    using enum runtime::ServiceSlot;
    constexpr runtime::ServiceSlot order[] = {
        exitProgram,    runMessageLoop, loadStartWindow,    registerExitRoutine, allocate,    reportRuntimeError,
        callDllCommand, release,        callLibraryCommand, writeProperty,       readProperty};
    std::array<std::uint32_t, std::size(order)> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint32_t>(order[i]);
    return slots;
}();

struct CodeSection {
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> fixups; // service-table fixups of the stub operands
};

struct PlacedRoutine {
    std::uint32_t offset;
    RoutineKind kind;
};

// Lays out `size` bytes: a record per routine (numbered by position) and the stubs at the end.
// Fails when records overlap each other or the stubs, or do not fit.
std::expected<CodeSection, std::string> buildCodeSection(std::span<const PlacedRoutine> routines, std::uint32_t size);

// The record at `offset` of the code section's data; an error names the offset and what is wrong.
std::expected<RoutineRecord, std::string> readRoutineRecord(std::span<const std::uint8_t> code, std::uint32_t offset);

} // namespace image::nativeCode
