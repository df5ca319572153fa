// Little-endian words of the program image, assembled byte by byte so that neither the host's
// byte order nor a field's alignment matters. Parsing goes through ByteCursor (byte_cursor.h);
// these are for words at places already checked with fits(), such as fixup places.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace image::imageBytes {

// True when [offset, offset + length) lies inside a buffer of `size` bytes; no addition can wrap.
inline bool fits(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

template <std::unsigned_integral T> constexpr T loadLittle(const std::uint8_t* p) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T(p[i]) << (8 * i));
    return value;
}

template <std::unsigned_integral T> constexpr void storeLittle(std::uint8_t* p, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t loadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return loadLittle<std::uint32_t>(bytes.data() + offset);
}

inline void storeU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    storeLittle(bytes.data() + offset, value);
}

// Offsets (and sizes) in messages are written the way a hex dump shows them; counts in decimal.
inline std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace image::imageBytes
