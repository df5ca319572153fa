#include "console_keys.h"

#include "ui/window_ids.h"

namespace corelib {
namespace {

namespace m = ui::mainWindow;

// The image format has no place for keys, so the table lives here, named by the same window and
// unit ids the layout data stores; the window system stays generic and only sees ids.
constexpr KeyAction actions[] = {
    {"GameReset", "F1", m::id, m::按钮1.unitId},
    {"GameStartStop", "F2; Space", m::id, m::按钮2.unitId},
    {"ShotReset", "F3", m::id, m::按钮4.unitId},
    {"ShotStartStop", "F4", m::id, m::按钮3.unitId},
    {"Settings", "F5", m::id, m::按钮6.unitId},
};

} // namespace

std::span<const KeyAction> consoleKeyActions() { return actions; }

} // namespace corelib
