// What a program image must hold beyond a sound format before it is run, or called sound by the
// inspector: windows that can be shown, and a DLL-command table that declares each function once.
// The format carries no checksum, so these are the faults one changed byte is caught by.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "program_image.h"
#include "window_layout.h"
#include "window_layout_reader.h"

namespace image {

// A window is 1 to 16384 pixels each way, a control 0 to 16384 (a control of no size is simply
// not seen); left and top lie within ±32768. Anything else is damage: no screen shows it.
inline constexpr std::int32_t largestSize = 16384;
inline constexpr std::int32_t farthestPosition = 32768;

// Every unit of every window; `geometryAt` as readWindowLayouts gives it. Errors name the window,
// the unit, the field, its value and its offset in the form section's data.
std::expected<void, std::string> checkWindowGeometry(std::span<const Window> windows, const GeometryOffsets& geometryAt);

// The same function of the same library declared twice: a library's name is compared as the
// platform finds it (case aside, with or without ".dll"), a function's exactly.
std::expected<void, std::string> checkDllCommands(std::span<const DllCommandNames> names);

// Both checks over a whole image that has been read already; a form section or DLL-command table
// that cannot be read is an error too.
std::expected<void, std::string> checkProgramContent(const ProgramImage& image);

} // namespace image
