// The scoreboard frame: the clock state as nine bytes, composed as hexadecimal text first.
#pragma once

#include <cstdint>

#include "runtime/owned.h"

namespace links {

// The frame text's fixed pieces: "00 00 " + four fields joined by " " + " 00 AB CD ". A field of
// one digit gets a "0" in front.
namespace frameText {
inline constexpr char prefix[] = "00 00 ";
inline constexpr char suffix[] = " 00 AB CD ";
inline constexpr char separator[] = " ";
inline constexpr char fieldPadding[] = "0";
} // namespace frameText

// One frame field: two or more uppercase digits. A value outside 0-255 goes out as FF or 00, so
// that every frame stays nine bytes and aligned; the display keeps its own text.
runtime::OwnedText frameField(const char* decimalText);

// Builds the frame from the five displays, keeps its text in 标签1 and writes its bytes to the
// port object.
void buildAndSendFrame();

// Tick handler of 时钟3: one frame, then the button and timer brought into line with the port.
void transmissionTick();

} // namespace links
