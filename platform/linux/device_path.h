// The one rule for a device path taken from outside (a [Ports] entry, a temporary mapping, the
// port tool's command line).
#pragma once

#include <string_view>

namespace platform {

// Whether `path` can name a device: absolute, without blanks or control characters.
bool isUsableDevicePath(std::string_view path);

} // namespace platform
