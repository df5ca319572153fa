/*
 * Builds the settings window as one image::Window record: fixed header values, then a window unit,
 * five spinners, a confirm button and five value boxes, pushed in the order they are stored. Ids
 * come from window_ids.h, and handler offsets come from code_offsets.h, attached with bound. Each
 * spinner sits at the right edge of the box with the same number in the same row. For example,
 * 编辑框1 spans x 24 to 64 and 调节器1 starts at 63.
 */
#include "settings_window_layout.h"

#include "code_offsets.h"
#include "layout_builder.h"
#include "window_ids.h"

namespace ui {
namespace {

using namespace image;

// Spinners are visible but are not tab stops, unlike the value boxes and the confirm button; the
// handler offset decides what code runs for them.
UnitRecord spinner(runtime::ControlRef c, std::string_view name, Geometry g, std::uint32_t handler) {
    return bound(unit(c.unitId, typeId::spinner, name, g, unitFlag::visible), handler);
}

// The value boxes take no typing: their text changes only through the spinners.
UnitRecord valueBox(runtime::ControlRef c, std::string_view name, Geometry g) {
    EditBoxProperties p;
    p.font = digitFont(-20);
    p.text = std::string(1, '0'); // not a literal assignment, which GCC 12 warns about falsely (-Wrestrict)
    // The disabled flag keeps the box out of reach for input, while tabStop still puts it in the
    // tab order.
    return unit(c.unitId, typeId::editBox, name, g, unitFlag::visible | unitFlag::disabled | unitFlag::tabStop, p);
}

} // namespace

Window settingsWindowLayout() {
    namespace s = settingsWindow;
    namespace code = codeOffset;
    Window w;
    w.windowId = s::id;
    w.secondValue = 0x0c15de90;
    w.headerWords = {0x06a5cfb0, 0x1901da1b, 0, 0};

    WindowProperties self;
    self.caption = gbk("设置时间");
    // The window unit takes its unit id from s::self rather than from s::id, which only goes into
    // w.windowId, and its name is empty.
    w.units.push_back(unit(s::self.unitId, typeId::window, "", {50, 50, 380, 250}, unitFlag::visible, self));

    w.units.push_back(spinner(s::调节器5, "调节器5", {237, 112, 40, 48}, code::shotTenthsSpin));
    w.units.push_back(spinner(s::调节器4, "调节器4", {122, 112, 40, 48}, code::shotSecondsSpin));
    w.units.push_back(spinner(s::调节器3, "调节器3", {295, 32, 40, 48}, code::tenthsSpin));
    w.units.push_back(spinner(s::调节器2, "调节器2", {179, 32, 40, 48}, code::secondsSpin));
    w.units.push_back(spinner(s::调节器1, "调节器1", {63, 32, 40, 48}, code::minutesSpin));

    ButtonProperties confirm;
    confirm.caption = gbk("确认");
    w.units.push_back(bound(unit(s::按钮1.unitId, typeId::button, "按钮1", {136, 184, 80, 32},
                                 unitFlag::visible | unitFlag::tabStop, confirm),
                            code::confirmSettings));

    w.units.push_back(valueBox(s::编辑框5, "编辑框5", {198, 112, 40, 48}));
    w.units.push_back(valueBox(s::编辑框4, "编辑框4", {82, 112, 40, 48}));
    w.units.push_back(valueBox(s::编辑框3, "编辑框3", {256, 32, 40, 48}));
    w.units.push_back(valueBox(s::编辑框2, "编辑框2", {140, 32, 40, 48}));
    w.units.push_back(valueBox(s::编辑框1, "编辑框1", {24, 32, 40, 48}));
    return w;
}

} // namespace ui
