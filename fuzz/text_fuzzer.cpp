// The program's text conversions over arbitrary bytes: GBK to and from UTF-8 (iconv), GBK to and
// from Qt's strings (lossy but never failing), and the text-to-integer library commands.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "corelib/library_commands.h"
#include "corelib/qt/text_codec.h"
#include "fuzz/finding.h"
#include "image/gbk_text.h"
#include "runtime/command_numbers.h"

using fuzzing::requireHolds;

namespace {

class NoWindows final : public corelib::CommandHost {
public:
    void* allocate(std::uint32_t) override { return nullptr; }
    void loadWindow(runtime::WindowRef, bool) override {}
    void destroyWindow(runtime::WindowRef) override {}
    void badCall(const std::string&) override { bad = true; }
    bool bad = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks, an optional sign and at least one digit, and nothing after: the texts whose value is
// beyond doubt. std::from_chars reads them independently of the command.
std::optional<std::int64_t> referenceValue(std::string_view text, std::int64_t min, std::int64_t max) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (error == std::errc::result_out_of_range) return negative ? min : max;
    requireHolds(error == std::errc{} && end == signedDigits.data() + signedDigits.size(), "reference parse");
    return std::clamp(value, min, max);
}

void checkTextToInteger(std::string_view input) {
    // The command sees a C string: the text ends at the first zero byte.
    const std::string text(input.substr(0, input.find('\0')));
    NoWindows host;
    const runtime::ArgRecord args[] = {runtime::arg::text(text.c_str())};
    const auto value32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        corelib::runLibraryCommand(static_cast<std::uint32_t>(runtime::LibraryCommand::textToInt32), args, host)));
    const auto value64 = static_cast<std::int64_t>(
        corelib::runLibraryCommand(static_cast<std::uint32_t>(runtime::LibraryCommand::textToInt64), args, host));
    requireHolds(!host.bad, "a text argument is a valid call");

    constexpr auto min32 = std::numeric_limits<std::int32_t>::min(), max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min(), max64 = std::numeric_limits<std::int64_t>::max();
    if (const auto expected = referenceValue(text, min32, max32))
        requireHolds(value32 == *expected, "textToInt32 reads a plain decimal text, saturating");
    if (const auto expected = referenceValue(text, min64, max64))
        requireHolds(value64 == *expected, "textToInt64 reads a plain decimal text, saturating");
    // Whatever follows the number, the 32-bit value is the 64-bit one saturated.
    requireHolds(value32 == std::clamp<std::int64_t>(value64, min32, max32), "both widths agree within 32 bits");
}

void checkGbk(std::string_view bytes) {
    // Bytes that decode as GBK come back unchanged through UTF-8 and through Qt.
    if (auto utf8 = image::gbkToUtf8(bytes)) {
        auto back = image::utf8ToGbk(*utf8);
        requireHolds(back.has_value() && *back == bytes, "decoded GBK encodes back to the same bytes");
        const QString shown = corelib::textFromGbk(bytes);
        requireHolds(shown.toUtf8().toStdString() == *utf8, "Qt shows what iconv decodes");
        requireHolds(corelib::gbkFromText(shown) == bytes, "a shown text reads back as its bytes");
    } else {
        requireHolds(utf8.error().find("offset") != std::string::npos, "a decoding error names the offset");
        const QString shown = corelib::textFromGbk(bytes);
        requireHolds(shown.contains(QChar::ReplacementCharacter), "broken GBK shows a replacement character");
        // What is shown always has a GBK form again, however lossy.
        requireHolds(image::gbkToUtf8(corelib::gbkFromText(shown)).has_value(), "a shown text has a GBK form");
    }

    // UTF-8 that has a GBK form comes back unchanged.
    if (auto gbk = image::utf8ToGbk(bytes)) {
        auto back = image::gbkToUtf8(*gbk);
        requireHolds(back.has_value() && *back == bytes, "encoded UTF-8 decodes back to the same text");
        const QString typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        requireHolds(corelib::gbkFromText(typed) == *gbk, "Qt's text encodes as iconv does");
    } else {
        requireHolds(gbk.error().find("offset") != std::string::npos, "an encoding error names the offset");
    }

    // Any typed text reads back as valid GBK.
    const QString typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string stored = corelib::gbkFromText(typed);
    requireHolds(image::gbkToUtf8(stored).has_value(), "whatever is typed is stored as valid GBK");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkGbk(bytes);
    checkTextToInteger(bytes);
    return 0;
}
