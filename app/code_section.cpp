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
#include "ui/code_offsets.h"
#include "ui/main_window_layout.h"

namespace app {
namespace {

constexpr runtime::CodeEntry plain(std::uint32_t offset, runtime::Routine routine) {
    return {offset, runtime::RoutineKind::plain, routine, nullptr};
}

constexpr runtime::CodeEntry stepped(std::uint32_t offset, runtime::SteppedRoutine routine) {
    return {offset, runtime::RoutineKind::stepped, nullptr, routine};
}

namespace code = ui::codeOffset;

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
    plain(code::shutDown, shutDownRoutine),
    plain(code::entry, entryRoutine),
};

} // namespace

std::span<const runtime::CodeEntry> codeSection() { return routines; }

const runtime::Program& program() {
    static const std::vector<image::Window> forms = ui::allWindows();
    static const runtime::Program image{
        .magic = runtime::programMagic,
        .serviceTableSlot = &runtime::serviceTableSlot(),
        .entryOffset = code::entry,
        .code = codeSection(),
        .forms = forms,
        .dllCommands = serial::dllCommandTable(),
    };
    return image;
}

} // namespace app
