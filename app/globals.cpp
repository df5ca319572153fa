/*
 * Holds the single Globals instance, created on first use, and packs system version numbers into
 * its two version words.
 */
#include "globals.h"

namespace app {

Globals& globals() {
    static Globals area;
    return area;
}

std::uint32_t packOsBuild(const runtime::command::SystemVersion& v) {
    return (v.servicePack << 16) | (v.build & 0xFFFF);
}

std::uint32_t packOsVersion(const runtime::command::SystemVersion& v) {
    return ((v.major & 0xFF) << 8) | (v.minor & 0xFF);
}

} // namespace app
