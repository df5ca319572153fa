/*
 * Reads the kernel release as up to three dotted numbers; the fourth field is always 0.
 */
#include "platform/os_version.h"

#include <charconv>
#include <sys/utsname.h>

namespace platform {

OsVersion parseKernelRelease(std::string_view release) {
    std::uint32_t parts[3] = {0, 0, 0};
    const char* p = release.data();
    const char* end = release.data() + release.size();
    for (auto& part : parts) {
        auto [next, ec] = std::from_chars(p, end, part);
        if (ec != std::errc()) {
            part = 0;
            break;
        }
        p = next;
        // "6.5.0-14-generic" gives 6.5.0 and "6.8" gives 6.8.0; a part that is not a number
        // becomes 0 and ends the scan.
        if (p == end || *p != '.') break;
        ++p;
    }
    return {parts[0], parts[1], parts[2], 0};
}

OsVersion runningOsVersion() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return parseKernelRelease(names.release);
}

} // namespace platform
