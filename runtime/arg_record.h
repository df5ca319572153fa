// Argument records of library commands: three 32-bit words, low, high and a type tag. On a
// 64-bit host a pointer fills both the low and the high word.
#pragma once

#include <bit>
#include <cstdint>

#include "values.h"

namespace runtime {

enum class TypeTag : std::uint32_t {
    omitted = 0,
    byte = 0x80000101,
    boolean = 0x80000002,
    int32 = 0x80000301,
    float64 = 0x80000601,
    text = 0x80000004,
    byteSet = 0x80000005,
};

// Type id of the window kind (library 1, kind 1): the tag of a window-reference argument.
inline constexpr std::uint32_t windowTypeId = 0x00010001;

struct ArgRecord {
    std::uint32_t low;
    std::uint32_t high;
    std::uint32_t tag;
};
static_assert(sizeof(ArgRecord) == 12);

namespace arg {

inline ArgRecord fromPointer(const void* p, TypeTag tag) {
    auto bits = reinterpret_cast<std::uintptr_t>(p);
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(std::uint64_t{bits} >> 32),
            static_cast<std::uint32_t>(tag)};
}

inline ArgRecord byte(std::uint32_t word) { return {word, 0, static_cast<std::uint32_t>(TypeTag::byte)}; }
inline ArgRecord boolean(bool b) { return {b ? 1u : 0u, 0, static_cast<std::uint32_t>(TypeTag::boolean)}; }
inline ArgRecord int32(std::int32_t v) {
    return {static_cast<std::uint32_t>(v), 0, static_cast<std::uint32_t>(TypeTag::int32)};
}
inline ArgRecord float64(double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32),
            static_cast<std::uint32_t>(TypeTag::float64)};
}
inline ArgRecord text(const char* t) { return fromPointer(t, TypeTag::text); }
inline ArgRecord byteSet(const ByteSetHeader* s) { return fromPointer(s, TypeTag::byteSet); }
inline ArgRecord window(WindowRef w, std::uint32_t typeTag = windowTypeId) { return {w.windowId, w.unitId, typeTag}; }
inline constexpr ArgRecord omitted() { return {0, 0, 0}; }

// Decoding, for the runtime side.
inline TypeTag tagOf(const ArgRecord& r) { return static_cast<TypeTag>(r.tag); }
inline std::uint64_t wide(const ArgRecord& r) { return std::uint64_t{r.low} | (std::uint64_t{r.high} << 32); }
inline void* pointer(const ArgRecord& r) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(wide(r))); }
inline double asDouble(const ArgRecord& r) { return std::bit_cast<double>(wide(r)); }
inline std::uint8_t asByte(const ArgRecord& r) { return static_cast<std::uint8_t>(r.low & 0xFF); }
inline std::int32_t asInt32(const ArgRecord& r) { return static_cast<std::int32_t>(r.low); }

} // namespace arg
} // namespace runtime
