/*
 * Reads display-related environment variables, counting a variable as set only when it is present
 * and non-empty.
 */
#include "display_environment.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool windowSystemNamed() { return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

bool screenPresent() {
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // With no platform chosen, a set DISPLAY or WAYLAND_DISPLAY is enough; otherwise "xcb" and
    // "wayland" match as prefixes, so "wayland-egl" passes too.
    if (!platform || !*platform) return true;
    const std::string_view name(platform);
    return name.starts_with("xcb") || name.starts_with("wayland");
}

} // namespace platform
