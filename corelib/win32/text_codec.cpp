#include "text_codec.h"

#include "image/gbk_text.h"

namespace corelib::win32 {

// GBK is converted leniently to UTF-8, then to UTF-16.
std::wstring wideFromGbk(std::string_view gbk) { return wideFromUtf8(image::gbkToUtf8Lenient(gbk)); }

} // namespace corelib::win32
