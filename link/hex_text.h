// Hexadecimal text for the scoreboard frame: numbers to uppercase digits, digit text to bytes.
#pragma once

#include <cstdint>

#include "runtime/owned.h"

namespace links {

// The digit table, stored as a byte set: a digit's value is its 1-based position minus 1.
inline constexpr char hexDigits[] = "0123456789ABCDEF";
inline constexpr double hexBase = 16.0;
inline constexpr double digitsPerByte = 2.0;

// Exactly eight uppercase digits, most significant first.
runtime::OwnedText int32ToHex8(std::uint32_t value);

// The shortest uppercase form of the value read as unsigned 64 bits, at least one digit.
runtime::OwnedText integerToHexText(std::int64_t value);

// Blanks removed, then each pair of digits gives one byte, high digit first; a last odd digit is
// dropped. The text is left as it is.
runtime::OwnedByteSet hexTextToBytes(const char* const& text);

} // namespace links
