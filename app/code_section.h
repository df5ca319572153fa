// The executable's routine table: every routine the program image names by code offset (the
// entry routine, the shut-down routine, the handlers that window bindings name, the port class's
// methods), in the order of the routine numbers the image's code section records carry.
#pragma once

#include <span>

#include "runtime/program.h"

namespace app {

// Every routine the image names, in routine-number order.
std::span<const runtime::CodeEntry> codeSection();

// The program image the build wrote and embedded in the executable.
std::span<const std::uint8_t> embeddedImage();

// The program as the launcher hands it to the runtime.
const runtime::Program& program();

} // namespace app
