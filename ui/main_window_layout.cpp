/*
 * Declares the main window as a list of unit records: the window itself, buttons bound to click
 * routines, transparent labels used as separators, an edit box, a status label, three timers and
 * five digit labels. Unit ids come from window_ids.h and handler offsets from code_offsets.h.
 * allWindows pairs this window with the settings window.
 */
#include "main_window_layout.h"

#include "code_offsets.h"
#include "layout_builder.h"
#include "settings_window_layout.h"
#include "window_ids.h"

namespace ui {
namespace {

using namespace image;
constexpr std::uint32_t visible = unitFlag::visible;
// Only the buttons and the edit box take tab stops; the other units are visible only, or carry no
// flags at all.
constexpr std::uint32_t visibleTabStop = unitFlag::visible | unitFlag::tabStop;

UnitRecord button(runtime::ControlRef c, std::string_view name, Geometry g, std::string_view caption,
                  std::uint32_t handler) {
    ButtonProperties p;
    p.caption = gbk(caption);
    // The click routine is bound as the button's event 0.
    return bound(unit(c.unitId, typeId::button, name, g, visibleTabStop, p), handler);
}

UnitRecord separator(runtime::ControlRef c, std::string_view name, Geometry g, std::string_view caption) {
    TransparentLabelProperties p;
    p.caption = gbk(caption);
    return unit(c.unitId, typeId::transparentLabel, name, g, visible, p);
}

UnitRecord display(runtime::ControlRef c, std::string_view name, Geometry g) {
    LabelProperties p;
    p.font = digitFont(-16);
    p.text = std::string(1, '0'); // not a literal assignment, which GCC 12 warns about falsely (-Wrestrict)
    return unit(c.unitId, typeId::label, name, g, visible, p);
}

UnitRecord timer(runtime::ControlRef c, std::string_view name, Geometry g, std::uint32_t handler,
                 PropertyBlock properties = {}) {
    return bound(unit(c.unitId, typeId::timer, name, g, visible, std::move(properties)), handler);
}

} // namespace

Window mainWindowLayout() {
    namespace m = mainWindow;
    namespace code = codeOffset;
    Window w;
    w.windowId = m::id;
    w.secondValue = 0x0c15def0;
    w.headerWords = {0, 0x1901000a, 0, 0};

    WindowProperties self;
    self.caption = gbk("Korvane篮球计时器模拟工具");
    // The window's own record comes first, with an empty name, at 50,50 and 465 by 250.
    w.units.push_back(unit(m::self.unitId, typeId::window, "", {50, 50, 465, 250}, visible, self));

    // The units are stored in the order pushed here, not in the order of their ids.
    w.units.push_back(button(m::按钮6, "按钮6", {248, 152, 80, 32}, "设置", code::settingsButton));
    w.units.push_back(separator(m::透明标签4, "透明标签4", {112, 120, 36, 42}, "．"));
    w.units.push_back(separator(m::透明标签3, "透明标签3", {156, 56, 36, 42}, "．"));
    w.units.push_back(separator(m::透明标签2, "透明标签2", {68, 56, 36, 42}, "："));
    w.units.push_back(separator(m::透明标签1, "透明标签1", {0, 8, 88, 24}, "串口编号"));
    w.units.push_back(unit(m::编辑框1.unitId, typeId::editBox, "编辑框1", {64, 8, 112, 24}, visibleTabStop));
    w.units.push_back(button(m::按钮5, "按钮5", {184, 8, 80, 32}, "启动", code::transmissionButton));
    // 标签1 gets flags 0, so it is the only unit without the visible flag.
    w.units.push_back(unit(m::标签1.unitId, typeId::label, "标签1", {184, 192, 272, 24}, 0));
    // Only 时钟3 is given explicit TimerProperties; the other two timers take the default property
    // block.
    w.units.push_back(timer(m::时钟3, "时钟3", {272, 8, 56, 32}, code::transmissionTick, TimerProperties{0}));
    w.units.push_back(button(m::按钮3, "按钮3", {336, 112, 80, 32}, "开始/停止", code::shotClockToggle));
    w.units.push_back(button(m::按钮4, "按钮4", {248, 112, 80, 32}, "重置", code::shotClockReset));
    w.units.push_back(button(m::按钮2, "按钮2", {336, 48, 80, 32}, "开始/停止", code::gameClockToggle));
    w.units.push_back(button(m::按钮1, "按钮1", {248, 48, 80, 32}, "重置", code::gameClockReset));
    w.units.push_back(timer(m::时钟2, "时钟2", {32, 192, 26, 26}, code::shotClockTick));
    // 时钟1 and 时钟2 sit side by side at the bottom left, at x 0 and x 32, each 26 by 26.
    w.units.push_back(timer(m::时钟1, "时钟1", {0, 192, 26, 26}, code::gameClockTick));
    // On the shot row (y 120), 进攻秒 at x 46 comes first, then the dot separator at x 112, then 进攻跑秒
    // at x 134.
    w.units.push_back(display(m::进攻跑秒, "进攻跑秒", {134, 120, 36, 42}));
    w.units.push_back(display(m::进攻秒, "进攻秒", {46, 120, 36, 42}));
    // On the game row (y 56), 节分 at x 24 comes first, then the colon at x 68, 节秒 at x 90, the dot
    // at x 156 and 节跑秒 at x 176.
    w.units.push_back(display(m::节跑秒, "节跑秒", {176, 56, 36, 42}));
    w.units.push_back(display(m::节秒, "节秒", {90, 56, 36, 42}));
    w.units.push_back(display(m::节分, "节分", {24, 56, 36, 42}));
    return w;
}

// The main window comes first and the settings window second.
std::vector<Window> allWindows() { return {mainWindowLayout(), settingsWindowLayout()}; }

} // namespace ui
