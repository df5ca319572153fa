// An opt-in record of the program's text property writes, one line each, so that a test driving
// the whole program can see what it showed without reading pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corelib {

// Whether KORVANE_TRACE_PROPERTIES=1 was set when the runtime started.
bool propertyTraceWanted();

// `property 0xWINDOW/0xUNIT NUMBER = "TEXT"`, the text as shown (UTF-8); quotes, backslashes and
// control characters escaped so that one write is always one line.
std::string propertyTraceLine(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                              std::string_view utf8);

} // namespace corelib
