// The program's constants as the image stores them: packed one after another without alignment,
// each once, at the offsets the code refers to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace app {

namespace constOffset {
inline constexpr std::uint32_t ten = 0x00;          // "10"
inline constexpr std::uint32_t one = 0x03;          // "1"
inline constexpr std::uint32_t zero = 0x05;         // "0"
inline constexpr std::uint32_t emptyText = 0x07;    // ""
inline constexpr std::uint32_t oneDouble = 0x08;    // 1.0
inline constexpr std::uint32_t fiftyNine = 0x10;    // "59"
inline constexpr std::uint32_t nine = 0x13;         // "9"
inline constexpr std::uint32_t stop = 0x15;         // "停止"
inline constexpr std::uint32_t start = 0x1A;        // "启动"
inline constexpr std::uint32_t frameSuffix = 0x1F;  // " 00 AB CD "
inline constexpr std::uint32_t blank = 0x2A;        // " "
inline constexpr std::uint32_t framePrefix = 0x2C;  // "00 00 "
inline constexpr std::uint32_t sixteen = 0x33;      // 16.0
inline constexpr std::uint32_t emptyByteSet = 0x3B; // (1, 0)
inline constexpr std::uint32_t two = 0x43;          // 2.0
inline constexpr std::uint32_t hexDigits = 0x4B;    // byte set "0123456789ABCDEF"
inline constexpr std::uint32_t com = 0x63;          // "COM"
inline constexpr std::uint32_t fourteen = 0x67;     // "14"
inline constexpr std::uint32_t twentyFour = 0x6A;   // "24"
inline constexpr std::uint32_t methodTable = 0x6D;  // 9 code offsets of the port class's methods
inline constexpr std::uint32_t devicePrefix = 0x91; // "//./"
inline constexpr std::uint32_t portTimeouts = 0x96; // byte set of the 32-bit values 0, 1, 0, 0
inline constexpr std::uint32_t dllTexts = 0xAE;     // library and function names of the DLL commands
inline constexpr std::uint32_t size = 0x12C;
} // namespace constOffset

struct ConstantSection {
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> fixups;                // kind 3 at each method-table word
    std::array<std::uint32_t, 8> dllLibraryOffsets{}; // per DLL command, into `data`
    std::array<std::uint32_t, 8> dllFunctionOffsets{};
};

// Lays the constants out; `methodOffsets` are the code offsets of the port class's nine methods.
ConstantSection buildConstantSection(const std::array<std::uint32_t, 9>& methodOffsets);

} // namespace app
