/*
 * A fixed table of default key bindings, each naming an action, its keys and the main-window
 * button it clicks.
 */
#include "key_actions.h"

#include "window_ids.h"

namespace ui {
namespace {

namespace m = mainWindow;

// Shot reset clicks 按钮4 and shot start/stop clicks 按钮3, matching the handlers the layout binds to
// them.
constexpr runtime::KeyAction actions[] = {
    {"GameReset", "F1", m::id, m::按钮1.unitId}, {"GameStartStop", "F2; Space", m::id, m::按钮2.unitId},
    {"ShotReset", "F3", m::id, m::按钮4.unitId}, {"ShotStartStop", "F4", m::id, m::按钮3.unitId},
    {"Settings", "F5", m::id, m::按钮6.unitId},
};

} // namespace

std::span<const runtime::KeyAction> keyActions() { return actions; }

} // namespace ui
