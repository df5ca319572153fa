/*
 * Builds the executable's routine table, in which each entry pairs a code offset from
 * ui::codeOffset with its kind and, for plain and stepped entries, the C++ function to call;
 * port-class methods carry no function. A compile-time check holds this table equal to routineList
 * in offset and kind, position by position. program() bundles the table with the embedded image
 * bytes and the runtime's service-table slot into one Program, built on first call and kept for
 * the rest of the run.
 */
#include "code_section.h"

#include <vector>

#include "clock/countdown.h"
#include "clock/start_stop_reset.h"
#include "clock/time_setting.h"
#include "link/frame.h"
#include "serial/dll_commands.h"
#include "serial/transmission_button.h"
#include "runtime/services.h"
#include "start_up.h"
#include "routine_list.h"
#include "serial/serial_port.h"
#include "ui/code_offsets.h"

namespace app {
namespace {

// Fills only the plain-routine slot and leaves the stepped slot null, so the runtime can tell the
// two callable kinds apart by kind and by which pointer is set.
constexpr runtime::CodeEntry plain(std::uint32_t offset, runtime::Routine routine) {
    return {offset, runtime::RoutineKind::plain, routine, nullptr};
}

// The mirror of plain(): only the stepped-routine slot is set.
constexpr runtime::CodeEntry stepped(std::uint32_t offset, runtime::SteppedRoutine routine) {
    return {offset, runtime::RoutineKind::stepped, nullptr, routine};
}

// The port class's methods are called through the object's own table; the runtime only checks
// that the image's method table names them.
constexpr runtime::CodeEntry method(std::uint32_t offset) { return {offset, runtime::RoutineKind::method, nullptr, nullptr}; }

namespace code = ui::codeOffset;

// Order is significant: an image record's routine number indexes this array, so inserting an entry
// shifts every number after it.
constexpr runtime::CodeEntry routines[] = {
    plain(code::gameClockReset, clocks::gameClockReset),
    plain(code::gameClockToggle, clocks::gameClockToggle),
    plain(code::shotClockToggle, clocks::shotClockToggle),
    plain(code::shotClockReset, clocks::shotClockReset),
    plain(code::transmissionButton, serial::transmissionButtonClicked),
    plain(code::transmissionTick, scoreboard::transmissionTick),
    plain(code::gameClockTick, clocks::gameClockTick),
    plain(code::shotClockTick, clocks::shotClockTick),
    plain(code::settingsButton, clocks::openSettings),
    stepped(code::minutesSpin, clocks::minutesSpin),
    stepped(code::secondsSpin, clocks::secondsSpin),
    stepped(code::tenthsSpin, clocks::tenthsSpin),
    stepped(code::shotSecondsSpin, clocks::shotSecondsSpin),
    stepped(code::shotTenthsSpin, clocks::shotTenthsSpin),
    plain(code::confirmSettings, clocks::confirmSettings),
    method(code::portDestroy),
    method(code::portCopy),
    method(code::portOpen),
    method(code::portConfigure),
    method(code::portWrite),
    method(code::portRead),
    method(code::portReadAtLeast),
    method(code::portClose),
    method(code::portIsOpen),
    plain(code::shutDown, shutDownRoutine),
    plain(code::entry, entryRoutine),
};

// The routine numbers the image's records carry are the positions in this table.
consteval bool matchesRoutineList() {
    // The size check comes first so the loop below never indexes past the end of the shorter
    // array.
    if (std::size(routines) != routineList.size()) return false;
    for (std::size_t i = 0; i < routineList.size(); ++i)
        if (routines[i].offset != routineList[i].offset || routines[i].kind != routineList[i].kind) return false;
    return true;
}
// Evaluated at compile time, so a reordered or missing entry stops the build instead of calling
// the wrong routine at run time.
static_assert(matchesRoutineList(), "the routine table and the image's routine list disagree");

} // namespace

extern "C" const std::uint8_t korvaneImageStart[];
extern "C" const std::uint8_t korvaneImageEnd[];

// The span views a static constexpr array, so it stays valid for the whole run.
std::span<const runtime::CodeEntry> codeSection() { return routines; }

std::span<const std::uint8_t> embeddedImage() {
    // Size is the distance between the two external symbols, so equal addresses give an empty
    // span.
    return {korvaneImageStart, static_cast<std::size_t>(korvaneImageEnd - korvaneImageStart)};
}

const runtime::Program& program() {
    // A function-local static is initialised once, on first call, even when several threads call
    // at the same time; later calls return the same object.
    static const runtime::Program image{
        .magic = runtime::programMagic,
        .serviceTableSlot = &runtime::serviceTableSlot(),
        .image = embeddedImage(),
        .routines = codeSection(),
    };
    return image;
}

} // namespace app
