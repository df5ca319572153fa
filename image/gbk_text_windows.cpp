#include "gbk_text.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace image {
namespace {

constexpr UINT gbkCodePage = 936;

struct Encoding {
    UINT codePage;
    const char* name;
};
constexpr Encoding utf8{CP_UTF8, "UTF-8"};
constexpr Encoding gbk{gbkCodePage, "GBK"};

// Bytes of the character that starts with `lead`; 0 when no character starts with it. In GBK
// 0x80 alone is the euro sign and 0xFF starts nothing.
std::size_t characterLength(const Encoding& from, std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (from.codePage == gbkCodePage) return lead == 0x80 ? 1 : lead == 0xFF ? 0 : 2;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// One character through UTF-16; false when either side has no counterpart for it.
bool convertOne(std::string_view in, const Encoding& from, const Encoding& to, std::string& out) {
    wchar_t wide[2];
    const int units =
        MultiByteToWideChar(from.codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide, 2);
    if (units == 0) return false;
    char bytes[8];
    BOOL usedDefault = FALSE;
    const bool toUtf8 = to.codePage == CP_UTF8;
    // Best-fit mapping would turn a character GBK lacks into a look-alike: refused instead.
    const int written = WideCharToMultiByte(to.codePage, toUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide,
                                            units, bytes, sizeof bytes, nullptr, toUtf8 ? nullptr : &usedDefault);
    if (written == 0 || usedDefault) return false;
    out.append(bytes, static_cast<std::size_t>(written));
    return true;
}

// The whole text in two calls, the common case; false when some character has no counterpart.
bool convertWhole(std::string_view in, const Encoding& from, const Encoding& to, std::string& out) {
    // A lead byte 0xFF starts nothing in GBK, whatever the code page's table says.
    if (from.codePage == gbkCodePage && in.find('\xff') != std::string_view::npos) return false;
    const int size = static_cast<int>(in.size());
    const int units = MultiByteToWideChar(from.codePage, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
    if (units <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(from.codePage, MB_ERR_INVALID_CHARS, in.data(), size, wide.data(), units);
    const bool toUtf8 = to.codePage == CP_UTF8;
    const DWORD flags = toUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(to.codePage, flags, wide.data(), units, nullptr, 0, nullptr, toUtf8 ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(to.codePage, flags, wide.data(), units, out.data(), length, nullptr, nullptr);
    return true;
}

// Character by character where the whole text does not convert, so an error names the offset of
// the first byte without a counterpart.
std::expected<std::string, std::string> convert(std::string_view in, const Encoding& from, const Encoding& to) {
    std::string out;
    if (in.empty() || convertWhole(in, from, to, out)) return out;
    out.clear();
    out.reserve(in.size() * 2);
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t length = characterLength(from, static_cast<std::uint8_t>(in[i]));
        if (length == 0 || length > in.size() - i || !convertOne(in.substr(i, length), from, to, out))
            return std::unexpected(std::string("text: byte at offset ") + std::to_string(i) + " is not valid " +
                                   from.name);
        i += length;
    }
    return out;
}

} // namespace

std::expected<std::string, std::string> utf8ToGbk(std::string_view text) { return convert(text, utf8, gbk); }
std::expected<std::string, std::string> gbkToUtf8(std::string_view text) { return convert(text, gbk, utf8); }

} // namespace image
