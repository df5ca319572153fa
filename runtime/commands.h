// Typed wrappers over the core-library commands. A missing text or byte-set argument goes to the
// runtime as the constant empty text or empty byte set, never as null.
#pragma once

#include <cstdint>

#include "owned.h"
#include "values.h"

namespace runtime::command {

double divide(double a, double b);
std::int32_t textLength(const char* text);
OwnedText textRight(const char* text, std::int32_t n);
OwnedText textMiddle(const char* text, std::int32_t start, std::int32_t count);
OwnedText toText(double value);
OwnedText toText(const char* text);
OwnedText removeBlanks(const char* text);
OwnedText blankText(std::int32_t n);
std::int32_t byteSetLength(const ByteSetHeader* set);
OwnedByteSet toByteSet(const char* text);
OwnedByteSet toByteSet(std::uint8_t byte);
OwnedByteSet toByteSet(std::int32_t value);
OwnedByteSet byteSetLeft(const ByteSetHeader* set, std::int32_t n);
std::int32_t findBytes(const ByteSetHeader* haystack, const ByteSetHeader* needle);
OwnedByteSet zeroBytes(std::int32_t n);
void loadWindow(WindowRef window);
void destroyWindow(WindowRef window);
std::int32_t textToInt32(const char* text);
std::int64_t textToInt64(const char* text);

// The running system's version numbers as it reports them, each 16 bits wide.
struct SystemVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t servicePack = 0; // high byte major, low byte minor
};
SystemVersion systemVersion();

} // namespace runtime::command

namespace runtime {
// The constants stored once for missing arguments.
const char* emptyText();
const ByteSetHeader* emptyByteSet();
} // namespace runtime
