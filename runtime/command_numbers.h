// The numbers of the core-library commands the application calls: their offset in the runtime's
// command table (4 x the command's number).
#pragma once

#include <cstdint>

namespace runtime {

enum class LibraryCommand : std::uint32_t {
    divide = 0x44,
    textLength = 0x130,
    textRight = 0x138,
    textMiddle = 0x13C,
    toText = 0x168,
    removeBlanks = 0x178,
    blankText = 0x184,
    byteSetLength = 0x194,
    toByteSet = 0x198,
    byteSetLeft = 0x1A0,
    findBytes = 0x1AC,
    zeroBytes = 0x1BC,
    loadWindow = 0x320,
    destroyWindow = 0x360,
    textToInt32 = 0x9DC,
    textToInt64 = 0x9E0,
    // This runtime's own: the running system's version numbers, which start-up records.
    systemVersion = 0x9E4,
};

constexpr std::uint32_t commandNumber(LibraryCommand c) { return static_cast<std::uint32_t>(c) / 4; }

} // namespace runtime
