// The native build's code section: every routine the program names by code offset (the entry
// routine, the shut-down routine, the handlers that window bindings name), published with the
// offset it is known by.
#pragma once

#include <span>

#include "runtime/program.h"

namespace app {

std::span<const runtime::CodeEntry> codeSection();

// The program as the launcher hands it to the runtime.
const runtime::Program& program();

} // namespace app
