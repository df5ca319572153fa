// The window-layout blocks as stored, each described once: the property block versions this
// program decodes and the fields of every block in stored order.
#pragma once

#include <cstdint>

#include "window_layout.h"

namespace image::layoutFields {

inline constexpr std::uint32_t windowVersion = 6;
inline constexpr std::uint32_t labelVersion = 2;
inline constexpr std::uint32_t editBoxVersion = 2;
inline constexpr std::uint32_t buttonVersion = 1;
inline constexpr std::uint32_t transparentLabelVersion = 1;
inline constexpr std::uint32_t timerVersion = 1;
// The one font block length this program knows.
inline constexpr std::uint32_t fontBlockLength = 60;

} // namespace image::layoutFields
