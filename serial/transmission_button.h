#pragma once

namespace serial {

// GBK captions of the transmission button.
inline constexpr char captionStart[] = "\xc6\xf4\xb6\xaf"; // 启动
inline constexpr char captionStop[] = "\xcd\xa3\xd6\xb9";  // 停止

// The port name is this and the number in the port-number box.
inline constexpr char portPrefix[] = "COM";

// Line settings of the scoreboard link: 19200 baud, 8 data bits, no parity, one stop bit.
inline constexpr int linkRate = 19200;
inline constexpr int linkDataBits = 8;
inline constexpr int linkParity = 0;

// Click handler of 按钮5: opens "COM" + the port-number box and starts 时钟3 while the button
// reads 启动; otherwise closes the port, captions the button 启动 and stops 时钟3.
void transmissionButtonClicked();

} // namespace serial
