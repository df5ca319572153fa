// GBK bytes (the program's texts) and UTF-8 (the window system's) to and from the UTF-16 the wide
// Win32 calls take, whatever the system's own code page is. Lossy rather than failing: a control
// always shows something, and a read always yields text.
#pragma once

#include <string>
#include <string_view>

namespace corelib::win32 {

// A byte that starts no valid GBK character shows as U+FFFD.
std::wstring wideFromGbk(std::string_view gbk);

// A malformed sequence shows as U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view text);

} // namespace corelib::win32
