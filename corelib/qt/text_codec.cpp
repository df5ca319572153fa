#include "text_codec.h"

#include <QList>

#include "image/gbk_text.h"

namespace corelib {
namespace {

// Length of the GBK character starting at `i`, judged by byte ranges alone; 1 for a stray byte.
std::size_t gbkCharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x81 || lead > 0xfe || i + 1 >= s.size()) return 1;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    return trail >= 0x40 && trail <= 0xfe && trail != 0x7f ? 2 : 1;
}

} // namespace

QString textFromGbk(std::string_view gbk) {
    if (auto whole = image::gbkToUtf8(gbk))
        return QString::fromUtf8(whole->data(), static_cast<qsizetype>(whole->size()));
    // Slow path, only for broken input: decode character by character.
    QString out;
    for (std::size_t i = 0; i < gbk.size();) {
        const std::size_t length = gbkCharLength(gbk, i);
        if (auto one = image::gbkToUtf8(gbk.substr(i, length)))
            out += QString::fromUtf8(one->data(), static_cast<qsizetype>(one->size()));
        else
            out += QChar::ReplacementCharacter;
        i += length;
    }
    return out;
}

std::string gbkFromText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (auto whole = image::utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))))
        return *whole;
    std::string out;
    for (const uint ucs4 : text.toUcs4()) {
        const char32_t codePoint = ucs4;
        const QByteArray one = QString::fromUcs4(&codePoint, 1).toUtf8();
        if (auto converted = image::utf8ToGbk(std::string_view(one.constData(), static_cast<std::size_t>(one.size()))))
            out += *converted;
        else
            out += '?';
    }
    return out;
}

} // namespace corelib
