// Helpers for building and patching layout bytes in tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_bytes.h"

namespace layoutTest {

using Bytes = std::vector<std::uint8_t>;

inline void appendU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void appendZeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
inline void appendBytes(Bytes& b, std::initializer_list<std::uint8_t> bytes) { b.insert(b.end(), bytes); }
inline void appendText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

inline std::uint32_t u32At(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(at + i);
    return v;
}
inline void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

using image::imageBytes::hex;

// A record's bytes up to the end of its second reserved run: everything but the property block.
inline std::size_t fixedPartBytes(std::size_t nameBytes, std::size_t bindings) {
    return 4 + 4 + 20 + (nameBytes + 1) + 1 + 4 + 16 + 8 + 4 + (4 + 4) + 1 + 4 + 4 + 4 + 4 + 8 * bindings + 20;
}

} // namespace layoutTest
