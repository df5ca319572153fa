/*
 * Builds the optional trace of text property writes: a switch read from the environment, and one
 * escaped line per write.
 */
#include "property_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corelib {

bool propertyTraceWanted() {
    const char* value = std::getenv("KORVANE_TRACE_PROPERTIES");
    // Only exactly "1" turns the trace on; "0", "true" or an unset variable leave it off.
    return value && std::strcmp(value, "1") == 0;
}

std::string propertyTraceLine(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                              std::string_view utf8) {
    char head[64];
    std::snprintf(head, sizeof head, "property 0x%08X/0x%08X %u = \"", windowId, unitId, property);
    std::string line = head;
    // Bytes of 0x80 and above pass unchanged, so UTF-8 text stays readable. Example: window 1,
    // unit 2, property 3, text a"b gives property 0x00000001/0x00000002 3 = "a\"b", and a newline
    // becomes \x0A.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '"';
    return line;
}

} // namespace corelib
