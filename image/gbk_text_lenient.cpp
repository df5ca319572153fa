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

// The whole text at once, the common case; else character by character, each one that does not
// convert replaced by `mark`.
template <typename Convert, typename Length>
std::string convertLeniently(std::string_view in, Convert convert, Length charLength, std::string_view mark) {
    if (auto whole = convert(in)) return *std::move(whole);
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t length = charLength(in, i);
        if (auto one = convert(in.substr(i, length)))
            out += *one;
        else
            out += mark;
        i += length;
    }
    return out;
}

} // namespace

std::string gbkToUtf8Lenient(std::string_view gbk) {
    return convertLeniently(gbk, gbkToUtf8, gbkCharLength, "\xef\xbf\xbd"); // U+FFFD
}

std::string utf8ToGbkLenient(std::string_view utf8) { return convertLeniently(utf8, utf8ToGbk, utf8CharLength, "?"); }

} // namespace image
