/*
 * Small helpers over runtime texts, byte sets and arrays: comparison, concatenation into blocks
 * from allocate, truncation and 1-based element access. Array blocks are read as 32-bit words: a
 * dimension count, one size per dimension, then the elements.
 */
#include "generic_routines.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "service_table.h"
#include "services.h"

namespace runtime {

int compareText(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++x, ++y) {
        // Bytes compare unsigned, so 0xC3 sorts after 'z'. A text that ends first loses because
        // its 0 is the smaller byte: "ab" against "abc" gives -1.
        if (*x != *y) return *x < *y ? -1 : 1;
        if (*x == 0) return 0;
    }
}

OwnedText concatText(std::initializer_list<const char*> parts) {
    std::size_t total = 0;
    for (const char* p : parts) total += (p ? std::strlen(p) : 0);
    // One byte more for the terminator, so three empty parts still get a one-byte block.
    auto* block = static_cast<char*>(allocate(static_cast<std::uint32_t>(total + 1)));
    char* out = block;
    for (const char* p : parts) {
        auto n = (p ? std::strlen(p) : 0);
        if (n) std::memcpy(out, p, n);
        out += n;
    }
    *out = 0;
    return OwnedText(block);
}

std::int64_t truncateTowardZero(double value) {
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    // llrint honours the current rounding mode, which is the point of switching it.
    const auto result = static_cast<std::int64_t>(std::llrint(value));
    std::fesetround(saved);
    return result;
}

OwnedByteSet concatByteSets(std::initializer_list<const ByteSetHeader*> parts) {
    std::uint64_t total = 0;
    for (const auto* p : parts) total += byteSetCount(p);
    // No block is allocated when the parts add up to 0 bytes.
    if (total == 0) return OwnedByteSet();
    auto* block = static_cast<ByteSetRef>(allocate(static_cast<std::uint32_t>(sizeof(ByteSetHeader) + total)));
    block->dimensions = 1;
    block->count = static_cast<std::uint32_t>(total);
    std::uint8_t* out = byteSetData(block);
    for (const auto* p : parts) {
        auto n = byteSetCount(p);
        if (n) std::memcpy(out, byteSetData(p), n);
        out += n;
    }
    return OwnedByteSet(block);
}

namespace {
// memcpy reads the word without assuming its address is 4-byte aligned.
std::uint32_t word(const void* block, std::size_t i) {
    std::uint32_t w;
    std::memcpy(&w, static_cast<const std::uint8_t*>(block) + 4 * i, 4);
    return w;
}
} // namespace

std::uint64_t elementCount(const void* arrayBlock) {
    if (!arrayBlock) return 0;
    const std::uint32_t d = word(arrayBlock, 0);
    if (d == 0) return 0;
    std::uint64_t count = 1;
    // Two dimensions of sizes 3 and 4 give 12 elements.
    for (std::uint32_t i = 0; i < d; ++i) count *= word(arrayBlock, 1 + i);
    return count;
}

void* elementAt(void* arrayBlock, std::int64_t index, std::uint32_t elementSize, ErrorSite site) {
    if (index < 1) reportRuntimeError(RuntimeError::indexBelowOne, site.routine, site.position);
    if (static_cast<std::uint64_t>(index) > elementCount(arrayBlock))
        reportRuntimeError(RuntimeError::indexAboveCount, site.routine, site.position);
    const std::uint32_t d = word(arrayBlock, 0);
    // Elements start after the dimension word and one size word per dimension. A one-dimensional
    // block has them at byte 8, so index 3 of 4-byte elements lies at byte 16.
    auto* first = static_cast<std::uint8_t*>(arrayBlock) + 4 * (1 + std::size_t{d});
    return first + static_cast<std::uint64_t>(index - 1) * elementSize;
}

} // namespace runtime
