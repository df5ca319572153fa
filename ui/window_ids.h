// The windows and controls of the console, named by (window id, unit id) as the layout stores
// them. Control names repeat across windows, so each window has its own namespace.
#pragma once

#include <cstdint>

#include "runtime/values.h"

namespace ui {

namespace mainWindow {
// Written into Window::windowId and paired with every unit id in this namespace.
inline constexpr std::uint32_t id = 0x52010001;
// Pairs the window id with the unit id of the window's own unit record, which is separate from the
// controls' unit ids.
inline constexpr runtime::WindowRef self{id, 0x06010000};

inline constexpr runtime::ControlRef 按钮6{id, 0x1601da11};
inline constexpr runtime::ControlRef 透明标签4{id, 0x1601da10};
inline constexpr runtime::ControlRef 透明标签3{id, 0x1601da0f};
inline constexpr runtime::ControlRef 透明标签2{id, 0x1601da0e};
inline constexpr runtime::ControlRef 透明标签1{id, 0x1601da0d};
inline constexpr runtime::ControlRef 编辑框1{id, 0x1601811b};
inline constexpr runtime::ControlRef 按钮5{id, 0x1601592a};
inline constexpr runtime::ControlRef 标签1{id, 0x16010030};
inline constexpr runtime::ControlRef 时钟3{id, 0x1601002f};
inline constexpr runtime::ControlRef 按钮3{id, 0x16010026};
inline constexpr runtime::ControlRef 按钮4{id, 0x16010027};
inline constexpr runtime::ControlRef 按钮2{id, 0x1601000c};
// Each constant must match the unit id of the record that uses it, and a name repeated in the
// other namespace carries a different unit id: 按钮1 is 0x16010009 here but 0x1601da19 in
// settingsWindow.
inline constexpr runtime::ControlRef 按钮1{id, 0x16010009};
inline constexpr runtime::ControlRef 时钟2{id, 0x16010008};
inline constexpr runtime::ControlRef 时钟1{id, 0x16010007};
inline constexpr runtime::ControlRef 进攻跑秒{id, 0x16010006};
inline constexpr runtime::ControlRef 进攻秒{id, 0x16010005};
inline constexpr runtime::ControlRef 节跑秒{id, 0x16010004};
inline constexpr runtime::ControlRef 节秒{id, 0x16010003};
inline constexpr runtime::ControlRef 节分{id, 0x16010002};
} // namespace mainWindow

namespace settingsWindow {
inline constexpr std::uint32_t id = 0x5201da13;
// settingsWindowLayout gives this unit id to its typeId::window unit.
inline constexpr runtime::WindowRef self{id, 0x0601da12};

// settingsWindowLayout passes these unit ids through c.unitId, so changing a value changes the
// stored record it builds. 调节器N and 编辑框N with the same N are laid out side by side.
inline constexpr runtime::ControlRef 调节器5{id, 0x1601da21};
inline constexpr runtime::ControlRef 调节器4{id, 0x1601da20};
inline constexpr runtime::ControlRef 调节器3{id, 0x1601da1f};
inline constexpr runtime::ControlRef 调节器2{id, 0x1601da1e};
inline constexpr runtime::ControlRef 调节器1{id, 0x1601da1d};
inline constexpr runtime::ControlRef 按钮1{id, 0x1601da19};
inline constexpr runtime::ControlRef 编辑框5{id, 0x1601da18};
inline constexpr runtime::ControlRef 编辑框4{id, 0x1601da17};
inline constexpr runtime::ControlRef 编辑框3{id, 0x1601da16};
inline constexpr runtime::ControlRef 编辑框2{id, 0x1601da15};
inline constexpr runtime::ControlRef 编辑框1{id, 0x1601da14};
} // namespace settingsWindow

} // namespace ui
