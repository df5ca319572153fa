#include "code_section.h"

#include <vector>

#include "clock/countdown.h"
#include "clock/start_stop_reset.h"
#include "runtime/services.h"
#include "start_up.h"
#include "ui/code_offsets.h"
#include "ui/main_window_layout.h"

namespace app {
namespace {

constexpr runtime::CodeEntry plain(std::uint32_t offset, runtime::Routine routine) {
    return {offset, runtime::RoutineKind::plain, routine, nullptr};
}

namespace code = ui::codeOffset;

constexpr runtime::CodeEntry routines[] = {
    plain(code::gameClockReset, clocks::gameClockReset),
    plain(code::gameClockToggle, clocks::gameClockToggle),
    plain(code::shotClockToggle, clocks::shotClockToggle),
    plain(code::shotClockReset, clocks::shotClockReset),
    plain(code::gameClockTick, clocks::gameClockTick),
    plain(code::shotClockTick, clocks::shotClockTick),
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
    };
    return image;
}

} // namespace app
