#pragma once

namespace clocks {

// Click handlers of the four clock buttons.
void gameClockToggle(); // 按钮2
void gameClockReset();  // 按钮1: 1:10.0
void shotClockToggle(); // 按钮3
void shotClockReset();  // 按钮4: 14.0

} // namespace clocks
