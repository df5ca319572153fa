// The application's own small routines over runtime values.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "owned.h"
#include "services.h"
#include "values.h"

namespace runtime {

// Byte-wise unsigned comparison including the terminator; null counts as "". Gives -1, 0 or +1.
int compareText(const char* a, const char* b);
inline bool textEquals(const char* a, const char* b) { return compareText(a, b) == 0; }

// Always a new block, also when every part is empty.
OwnedText concatText(std::initializer_list<const char*> parts);

// Converts toward zero and puts the caller's rounding mode back.
std::int64_t truncateTowardZero(double value);

// Null (the empty byte set) when the parts hold no byte at all.
OwnedByteSet concatByteSets(std::initializer_list<const ByteSetHeader*> parts);

// Element count of an array or byte set block: the product of its sizes, 0 for null or no dimension.
std::uint64_t elementCount(const void* arrayBlock);

// The 1-based element `index` of an array block whose elements are `elementSize` bytes wide.
// A failed check reports runtime error 4 (index below 1) or 1 (above the count) at `site`.
void* elementAt(void* arrayBlock, std::int64_t index, std::uint32_t elementSize, ErrorSite site);

} // namespace runtime
