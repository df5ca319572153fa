// Code offsets of the application's routines: the names that window bindings and the program
// header use for them. The code section resolves each offset to its routine.
#pragma once

#include <cstdint>

namespace ui::codeOffset {

// The game-clock reset is the first routine of the code, so its binding names offset 0.
inline constexpr std::uint32_t gameClockReset = 0x0000;     // 按钮1 click
inline constexpr std::uint32_t gameClockToggle = 0x00a0;    // 按钮2 click
inline constexpr std::uint32_t shotClockToggle = 0x0120;    // 按钮3 click
inline constexpr std::uint32_t shotClockReset = 0x01a0;     // 按钮4 click
inline constexpr std::uint32_t transmissionButton = 0x0230; // 按钮5 click
inline constexpr std::uint32_t transmissionTick = 0x0490;   // 时钟3 tick
inline constexpr std::uint32_t gameClockTick = 0x0c80;      // 时钟1 tick
inline constexpr std::uint32_t shotClockTick = 0x1080;      // 时钟2 tick
inline constexpr std::uint32_t settingsButton = 0x1cf4;     // 按钮6 click
inline constexpr std::uint32_t minutesSpin = 0x2010;        // 调节器1 spin
inline constexpr std::uint32_t secondsSpin = 0x20f0;        // 调节器2 spin
inline constexpr std::uint32_t tenthsSpin = 0x21d0;         // 调节器3 spin
inline constexpr std::uint32_t shotSecondsSpin = 0x22b0;    // 调节器4 spin
inline constexpr std::uint32_t shotTenthsSpin = 0x2390;     // 调节器5 spin
inline constexpr std::uint32_t confirmSettings = 0x2470;    // settings 按钮1 click
// The port class's methods, in method-table order.
inline constexpr std::uint32_t portDestroy = 0x2600;
inline constexpr std::uint32_t portCopy = 0x2680;
inline constexpr std::uint32_t portOpen = 0x2700;
inline constexpr std::uint32_t portConfigure = 0x2800;
inline constexpr std::uint32_t portWrite = 0x2900;
inline constexpr std::uint32_t portRead = 0x2980;
inline constexpr std::uint32_t portReadAtLeast = 0x2a00;
inline constexpr std::uint32_t portClose = 0x2b00;
inline constexpr std::uint32_t portIsOpen = 0x2b80;
inline constexpr std::uint32_t shutDown = 0x3700;
inline constexpr std::uint32_t entry = 0x37aa;

// The code section's size; the service stubs fill its last bytes.
inline constexpr std::uint32_t codeSize = 0x3832;

} // namespace ui::codeOffset
