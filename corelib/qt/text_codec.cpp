/*
 * Wraps the lenient GBK converters so Qt controls can show and return the program's byte texts,
 * passing through UTF-8 in both directions.
 */
#include "text_codec.h"

#include "image/gbk_text.h"

namespace corelib {

QString textFromGbk(std::string_view gbk) { return QString::fromStdString(image::gbkToUtf8Lenient(gbk)); }

std::string gbkFromText(const QString& text) { return image::utf8ToGbkLenient(text.toStdString()); }

} // namespace corelib
