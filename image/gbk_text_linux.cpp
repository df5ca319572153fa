/*
 * Converts text between UTF-8 and GBK with iconv. Both public functions hand their encoding names
 * to one converter, which grows its output buffer when iconv runs out of room and otherwise
 * reports the offset of the first byte it cannot convert.
 */
#include "gbk_text.h"

#include <cerrno>
#include <iconv.h>

namespace image {
namespace {

std::expected<std::string, std::string> convert(std::string_view in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::unexpected(std::string("text: no conversion from ") + from + " to " + to);
    // Twice the input plus 4 bytes suits most text; an E2BIG from iconv doubles the buffer and
    // conversion resumes.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) {
            // The written length is taken before resizing, because resizing may move the buffer
            // and dst must be rebuilt from it.
            const auto used = static_cast<std::size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        iconv_close(cd);
        // iconv leaves srcLeft counting from the byte it stopped at, so this is that byte's offset
        // in the input.
        const auto offset = in.size() - srcLeft;
        return std::unexpected(std::string("text: byte at offset ") + std::to_string(offset) + " is not valid " + from);
    }
    iconv_close(cd);
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

} // namespace

std::expected<std::string, std::string> utf8ToGbk(std::string_view utf8) { return convert(utf8, "UTF-8", "GBK"); }
std::expected<std::string, std::string> gbkToUtf8(std::string_view gbk) { return convert(gbk, "GBK", "UTF-8"); }

} // namespace image
