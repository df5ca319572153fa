// The program's globals, set once during start-up.
#pragma once

#include <cstdint>

#include "runtime/commands.h"

namespace app {

// The port object, the first of the program's globals, lives with the serial code that uses it
// (serial::portObject()); these are the other four.
struct Globals {
    std::uint32_t codePage = 0;
    std::uint32_t sizeSetting = 0;
    std::uint32_t osBuild = 0;   // build number low, service-pack word high
    std::uint32_t osVersion = 0; // (major & 0xFF) << 8 | (minor & 0xFF)
};

Globals& globals();

// Packs the version numbers the way the globals hold them.
std::uint32_t packOsBuild(const runtime::command::SystemVersion& v);
std::uint32_t packOsVersion(const runtime::command::SystemVersion& v);

} // namespace app
