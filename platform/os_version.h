// The running system's version numbers, as the start-up globals record them.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct OsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t servicePack = 0; // high byte major, low byte minor; Linux has none
};

// Reads a kernel release such as "6.1.0-18-amd64": major.minor.patch, the patch level standing
// in for the build number. Missing or non-numeric parts read as 0.
OsVersion parseKernelRelease(std::string_view release);

// The version of the kernel this process runs on.
OsVersion runningOsVersion();

} // namespace platform
