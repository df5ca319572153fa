// Values shared by the application and the runtime library: texts, byte sets, arrays and the
// references that name windows and controls.
#pragma once

#include <cstdint>

namespace runtime {

// A text is a heap block of NUL-terminated GBK bytes; null and "" are both the empty text.
using TextRef = char*;

// Counted block layout shared by arrays and byte sets: the number of dimensions, then the size
// of each dimension, then the elements.
struct ArrayHeader {
    std::uint32_t dimensions;
    // followed by `dimensions` sizes, then the elements
};

// A byte set is the one-dimensional array of bytes: (1, count, bytes...). Null is the empty set.
struct ByteSetHeader {
    std::uint32_t dimensions; // always 1
    std::uint32_t count;
};
static_assert(sizeof(ByteSetHeader) == 8);

using ByteSetRef = ByteSetHeader*;

inline std::uint8_t* byteSetData(ByteSetRef set) { return reinterpret_cast<std::uint8_t*>(set + 1); }
inline const std::uint8_t* byteSetData(const ByteSetHeader* set) {
    return reinterpret_cast<const std::uint8_t*>(set + 1);
}
inline std::uint32_t byteSetCount(const ByteSetHeader* set) { return set ? set->count : 0; }

// (window id, unit id of the control) names one control; names alone repeat across windows.
struct ControlRef {
    std::uint32_t windowId;
    std::uint32_t unitId;
    friend constexpr bool operator==(ControlRef, ControlRef) = default;
};

// (window id, unit id of the window's own record) names a window as an object.
struct WindowRef {
    std::uint32_t windowId;
    std::uint32_t unitId;
    friend constexpr bool operator==(WindowRef, WindowRef) = default;
};

} // namespace runtime
