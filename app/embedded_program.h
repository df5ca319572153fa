// The program the executable carries: the image the build wrote and the routines it names.
#pragma once

#include <span>

#include "runtime/program.h"

namespace app {

// The program image the build wrote and embedded in the executable.
std::span<const std::uint8_t> embeddedImage();

// The program as the launcher hands it to the runtime.
const runtime::Program& program();

} // namespace app
