// Little-endian access to the program image's 32-bit fields. Fields sit at unaligned offsets,
// so every access goes through memcpy of single bytes; callers check ranges with fits() first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace image::imageBytes {

// True when [offset, offset + length) lies inside a buffer of `size` bytes; no addition can wrap.
inline bool fits(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    return offset <= size && length <= size - offset;
}

inline std::uint32_t loadU32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint8_t raw[4];
    std::memcpy(raw, bytes.data() + offset, sizeof raw);
    return std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 |
           std::uint32_t(raw[3]) << 24;
}

inline void storeU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    const std::uint8_t raw[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                 std::uint8_t(value >> 24)};
    std::memcpy(bytes.data() + offset, raw, sizeof raw);
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 24));
}

// Offsets and sizes in messages are written the way a hex dump shows them.
inline std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace image::imageBytes
