#include "wide_text.h"

#include <windows.h>

namespace corelib::win32 {
namespace {

constexpr UINT gbkCodePage = 936;

// Length of the GBK character starting at `i`, judged by byte ranges alone; 1 for a stray byte.
std::size_t gbkCharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x81 || lead > 0xfe || i + 1 >= s.size()) return 1;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    return trail >= 0x40 && trail <= 0xfe && trail != 0x7f ? 2 : 1;
}

// Empty when the bytes are not all valid GBK.
bool decodeStrict(std::string_view gbk, std::wstring& out) {
    const int size = static_cast<int>(gbk.size());
    const int length = MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), size, nullptr, 0);
    if (length <= 0) return false;
    out.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), size, out.data(), length) == length;
}

} // namespace

std::wstring wideFromGbk(std::string_view gbk) {
    std::wstring out;
    if (gbk.empty() || decodeStrict(gbk, out)) return out;
    // Slow path, only for broken input: decode character by character.
    out.clear();
    for (std::size_t i = 0; i < gbk.size();) {
        const std::size_t length = gbkCharLength(gbk, i);
        std::wstring one;
        if (decodeStrict(gbk.substr(i, length), one))
            out += one;
        else
            out += L'\xFFFD';
        i += length;
    }
    return out;
}

std::wstring wideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

std::string gbkFromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // No best-fit mapping: a character GBK lacks becomes '?', never a look-alike.
    const int length =
        WideCharToMultiByte(gbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, "?", nullptr);
    if (length <= 0) return std::string(text.size(), '?');
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(gbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), size, out.data(), length, "?", nullptr);
    return out;
}

} // namespace corelib::win32
