/*
 * Checks the GBK conversion in both directions. Valid bytes round-trip unchanged, malformed
 * sequences keep their valid parts and show a replacement mark for the rest, and a character GBK
 * cannot hold becomes a question mark.
 */
#include "corelib/qt/text_codec.h"

#include <gtest/gtest.h>

namespace corelib {
namespace {

TEST(TextCodec, roundTripsGbk) {
    const std::string gbk = "\xb4\xae\xbf\xda 12:34"; // 串口 12:34
    const QString text = textFromGbk(gbk);
    EXPECT_EQ(text, QStringLiteral("串口 12:34"));
    EXPECT_EQ(gbkFromText(text), gbk);
}

// The raw bytes to decode and the text they must show.
struct BrokenGbk {
    const char* name;
    std::string bytes;
    QString shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BrokenGbk& c, std::ostream* os) { *os << c.name; }

class TextCodecBroken : public ::testing::TestWithParam<BrokenGbk> {};

TEST_P(TextCodecBroken, keepsTheValidPartsAndMarksTheRest) {
    EXPECT_EQ(textFromGbk(GetParam().bytes), GetParam().shown);
}

// An unfinished lead byte is marked on its own. A lead followed by a byte that cannot trail it is
// marked, and that byte is then read by itself. A stray high byte does not spoil the valid pair
// after it. The literals are split so that "5" is not read as part of the preceding hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, TextCodecBroken,
                         ::testing::Values(BrokenGbk{"leadAtTheEnd", "12\xb4", QStringLiteral("12\uFFFD")},
                                           BrokenGbk{"leadWithBadTrail",
                                                     "\xb4\x7f"
                                                     "5",
                                                     QStringLiteral("\uFFFD\x7f"
                                                                    "5")},
                                           BrokenGbk{"strayHighByte", "\xff\xb4\xae", QStringLiteral("\uFFFD串")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The emoji is one character, even though it takes two UTF-16 units, and it becomes a single
// question mark.
TEST(TextCodec, characterWithoutGbkFormBecomesQuestionMark) {
    EXPECT_EQ(gbkFromText(QStringLiteral("a\U0001F600串")), "a?\xb4\xae");
}

} // namespace
} // namespace corelib
