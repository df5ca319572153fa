// UTF-8, the text every shared part of the program speaks, to and from the UTF-16 of the wide
// Win32 calls. A malformed sequence shows as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view text);

} // namespace platform::windows
