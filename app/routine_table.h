// Every routine the program image names, in routine-number order: the image's code section holds
// a record for each at its code offset (the writer places them), and the executable hands the
// runtime this same table. Adding a handler means one line here and its offset in ui/code_offsets.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "clock/countdown.h"
#include "clock/start_stop_reset.h"
#include "clock/time_setting.h"
#include "link/frame.h"
#include "runtime/program.h"
#include "serial/transmission_button.h"
#include "start_up.h"
#include "ui/code_offsets.h"

namespace app {
namespace routineTableDetail {

constexpr runtime::CodeEntry plain(std::uint32_t offset, runtime::Routine routine) {
    return {offset, runtime::RoutineKind::plain, routine, nullptr};
}
constexpr runtime::CodeEntry stepped(std::uint32_t offset, runtime::SteppedRoutine routine) {
    return {offset, runtime::RoutineKind::stepped, nullptr, routine};
}
// The port class's methods are called through the object's own table; the runtime only checks
// that the image's method table names them. They stand here in method-table order.
constexpr runtime::CodeEntry method(std::uint32_t offset) {
    return {offset, runtime::RoutineKind::method, nullptr, nullptr};
}

} // namespace routineTableDetail

inline constexpr runtime::CodeEntry routineTable[] = {
    routineTableDetail::plain(ui::codeOffset::gameClockReset, clocks::gameClockReset),
    routineTableDetail::plain(ui::codeOffset::gameClockToggle, clocks::gameClockToggle),
    routineTableDetail::plain(ui::codeOffset::shotClockToggle, clocks::shotClockToggle),
    routineTableDetail::plain(ui::codeOffset::shotClockReset, clocks::shotClockReset),
    routineTableDetail::plain(ui::codeOffset::transmissionButton, serial::transmissionButtonClicked),
    routineTableDetail::plain(ui::codeOffset::transmissionTick, links::transmissionTick),
    routineTableDetail::plain(ui::codeOffset::gameClockTick, clocks::gameClockTick),
    routineTableDetail::plain(ui::codeOffset::shotClockTick, clocks::shotClockTick),
    routineTableDetail::plain(ui::codeOffset::settingsButton, clocks::openSettings),
    routineTableDetail::stepped(ui::codeOffset::minutesSpin, clocks::minutesSpin),
    routineTableDetail::stepped(ui::codeOffset::secondsSpin, clocks::secondsSpin),
    routineTableDetail::stepped(ui::codeOffset::tenthsSpin, clocks::tenthsSpin),
    routineTableDetail::stepped(ui::codeOffset::shotSecondsSpin, clocks::shotSecondsSpin),
    routineTableDetail::stepped(ui::codeOffset::shotTenthsSpin, clocks::shotTenthsSpin),
    routineTableDetail::plain(ui::codeOffset::confirmSettings, clocks::confirmSettings),
    routineTableDetail::method(ui::codeOffset::portDestroy),
    routineTableDetail::method(ui::codeOffset::portCopy),
    routineTableDetail::method(ui::codeOffset::portOpen),
    routineTableDetail::method(ui::codeOffset::portConfigure),
    routineTableDetail::method(ui::codeOffset::portWrite),
    routineTableDetail::method(ui::codeOffset::portRead),
    routineTableDetail::method(ui::codeOffset::portReadAtLeast),
    routineTableDetail::method(ui::codeOffset::portClose),
    routineTableDetail::method(ui::codeOffset::portIsOpen),
    routineTableDetail::plain(ui::codeOffset::shutDown, shutDownRoutine),
    routineTableDetail::plain(ui::codeOffset::entry, entryRoutine),
};

inline constexpr std::size_t routineCount = std::size(routineTable);

// Offset and kind of every routine, without the routines: what the image writer places. Taken
// at compile time, so the writer does not link the application's code.
struct RoutinePlace {
    std::uint32_t offset;
    runtime::RoutineKind kind;
};
inline constexpr std::array<RoutinePlace, routineCount> routinePlaces = [] {
    std::array<RoutinePlace, routineCount> places{};
    for (std::size_t i = 0; i < routineCount; ++i) places[i] = {routineTable[i].offset, routineTable[i].kind};
    return places;
}();

// The port class's method table as code offsets, in slot order.
inline constexpr std::array<std::uint32_t, 9> portMethodOffsets = [] {
    std::array<std::uint32_t, 9> offsets{};
    std::size_t slot = 0;
    for (const auto& place : routinePlaces)
        if (place.kind == runtime::RoutineKind::method) offsets.at(slot++) = place.offset;
    return offsets;
}();
static_assert(std::ranges::count(routinePlaces, runtime::RoutineKind::method, &RoutinePlace::kind) == 9,
              "the port class has nine methods");

} // namespace app
