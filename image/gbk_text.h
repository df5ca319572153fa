// Conversion between UTF-8 (source files, Qt's side) and GBK (everything the program stores).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace image {

// Errors name the byte offset of the first byte that has no counterpart.
std::expected<std::string, std::string> utf8ToGbk(std::string_view utf8);
std::expected<std::string, std::string> gbkToUtf8(std::string_view gbk);

// For what a window shows and reads back, which must never fail: a byte that starts no valid GBK
// character becomes U+FFFD, and a character with no GBK form becomes '?'.
std::string gbkToUtf8Lenient(std::string_view gbk);
std::string utf8ToGbkLenient(std::string_view utf8);

} // namespace image
