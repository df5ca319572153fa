/*
 * Scans the entries in order and returns the first whose offset matches, or null.
 */
#include "program.h"

namespace runtime {

const CodeEntry* findRoutine(std::span<const CodeEntry> code, std::uint32_t offset) {
    for (const auto& entry : code)
        if (entry.offset == offset) return &entry;
    return nullptr;
}

} // namespace runtime
