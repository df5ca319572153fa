// GBK bytes (the program's texts) to and from Qt's Unicode strings. Both directions are lossy
// rather than failing: a control always shows something, and a read always yields bytes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corelib {

// A byte that starts no valid GBK character shows as U+FFFD.
QString textFromGbk(std::string_view gbk);

// A character with no GBK form becomes '?'.
std::string gbkFromText(const QString& text);

} // namespace corelib
