// GBK bytes (the program's texts) and UTF-8 (the window system's) to and from the UTF-16 the wide
// Win32 calls take, whatever the system's own code page is. Lossy rather than failing: a control
// always shows something, and a read always yields text.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/utf16_text.h"

namespace corelib::win32 {

// A byte that starts no valid GBK character shows as U+FFFD.
std::wstring wideFromGbk(std::string_view gbk);

// UTF-8 to and from UTF-16, as the platform's Windows part converts it.
using platform::windows::utf8FromWide;
using platform::windows::wideFromUtf8;

} // namespace corelib::win32
