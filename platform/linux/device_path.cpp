/*
 * Accepts a path only when it begins with '/' and no byte is a space, a control byte or DEL.
 */
#include "device_path.h"

namespace platform {

bool isUsableDevicePath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    for (const unsigned char c : path)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace platform
