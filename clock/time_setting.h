// The settings window: opening it, the five spinners and the confirm button.
#pragma once

#include <cstdint>

namespace clocks {

// Click handler of the main window's 按钮6: shows the settings window as a modal dialog.
void openSettings();

// Spin handlers: the step is added whole, then the box is clamped to its range.
void minutesSpin(std::int32_t step);     // 调节器1: 0 and above
void secondsSpin(std::int32_t step);     // 调节器2: 0-59
void tenthsSpin(std::int32_t step);      // 调节器3: 0-9
void shotSecondsSpin(std::int32_t step); // 调节器4: 0-24
void shotTenthsSpin(std::int32_t step);  // 调节器5: 0-9

// Click handler of the settings window's 按钮1: copies the five boxes to the displays and closes.
void confirmSettings();

} // namespace clocks
