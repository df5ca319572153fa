#include "gbk_text.h"

#include <algorithm>
#include <cstdint>

namespace image {
namespace {

// Length of the GBK character starting at `i`, judged by byte ranges alone; 1 for a stray byte.
std::size_t gbkCharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<std::uint8_t>(s[i]);
    if (lead < 0x81 || lead > 0xfe || i + 1 >= s.size()) return 1;
    const auto trail = static_cast<std::uint8_t>(s[i + 1]);
    return trail >= 0x40 && trail <= 0xfe && trail != 0x7f ? 2 : 1;
}

// Length of the UTF-8 sequence starting at `i` as its lead byte claims, cut at the end; 1 for a
// stray byte.
std::size_t utf8CharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<std::uint8_t>(s[i]);
    const std::size_t claimed = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    return std::min(claimed, s.size() - i);
}

} // namespace

std::string gbkToUtf8Lenient(std::string_view gbk) {
    if (auto whole = gbkToUtf8(gbk)) return *std::move(whole);
    // Slow path, only for broken input: character by character.
    std::string out;
    for (std::size_t i = 0; i < gbk.size();) {
        const std::size_t length = gbkCharLength(gbk, i);
        if (auto one = gbkToUtf8(gbk.substr(i, length)))
            out += *one;
        else
            out += "\xef\xbf\xbd"; // U+FFFD
        i += length;
    }
    return out;
}

std::string utf8ToGbkLenient(std::string_view utf8) {
    if (auto whole = utf8ToGbk(utf8)) return *std::move(whole);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = utf8CharLength(utf8, i);
        if (auto one = utf8ToGbk(utf8.substr(i, length)))
            out += *one;
        else
            out += '?';
        i += length;
    }
    return out;
}

} // namespace image
