// GBK bytes (the program's texts) to and from the UTF-16 the wide Win32 calls take, through code
// page 936 whatever the system's own code page is. Both directions are lossy rather than failing:
// a control always shows something, and a read always yields bytes.
#pragma once

#include <string>
#include <string_view>

namespace corelib::win32 {

// A byte that starts no valid GBK character shows as U+FFFD.
std::wstring wideFromGbk(std::string_view gbk);

// UTF-8 (the runtime's own messages) to UTF-16; a malformed sequence shows as U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);

// A character with no GBK form becomes '?'.
std::string gbkFromWide(std::wstring_view text);

} // namespace corelib::win32
