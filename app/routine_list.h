// Every routine the program image names, in routine-number order: the image's code section
// holds a record for each at its code offset, and the executable's routine table lists the
// routines themselves in the same order.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/program.h"
#include "ui/code_offsets.h"

namespace app {

struct RoutineDeclaration {
    std::uint32_t offset;
    runtime::RoutineKind kind;
};

namespace routineListDetail {
namespace code = ui::codeOffset;
using enum runtime::RoutineKind;
} // namespace routineListDetail

inline constexpr std::array routineList = [] {
    using namespace routineListDetail;
    return std::array<RoutineDeclaration, 26>{{
        {code::gameClockReset, plain},    {code::gameClockToggle, plain},  {code::shotClockToggle, plain},
        {code::shotClockReset, plain},    {code::transmissionButton, plain}, {code::transmissionTick, plain},
        {code::gameClockTick, plain},     {code::shotClockTick, plain},    {code::settingsButton, plain},
        {code::minutesSpin, stepped},     {code::secondsSpin, stepped},    {code::tenthsSpin, stepped},
        {code::shotSecondsSpin, stepped}, {code::shotTenthsSpin, stepped}, {code::confirmSettings, plain},
        {code::portDestroy, method},      {code::portCopy, method},        {code::portOpen, method},
        {code::portConfigure, method},    {code::portWrite, method},       {code::portRead, method},
        {code::portReadAtLeast, method},  {code::portClose, method},       {code::portIsOpen, method},
        {code::shutDown, plain},          {code::entry, plain},
    }};
}();

// The port class's method table as code offsets, in slot order.
inline constexpr std::array<std::uint32_t, 9> portMethodOffsets{
    ui::codeOffset::portDestroy, ui::codeOffset::portCopy,  ui::codeOffset::portOpen,
    ui::codeOffset::portConfigure, ui::codeOffset::portWrite, ui::codeOffset::portRead,
    ui::codeOffset::portReadAtLeast, ui::codeOffset::portClose, ui::codeOffset::portIsOpen};

} // namespace app
