// Texts between UTF-8 and GBK: the same bytes and the same refusals on every build, whichever
// converter the platform provides.
#include <gtest/gtest.h>

#include "image/gbk_text.h"
#include "support/case_names.h"

namespace {

// One text in both encodings. name labels the case, and the two strings are the exact bytes
// expected on each side.
struct Pair {
    const char* name;
    std::string utf8;
    std::string gbk;
};

class BothWays : public testing::TestWithParam<Pair> {};

// Each direction is checked against the table rather than against the other direction's output, so
// a fault in one conversion cannot be hidden by a matching fault in the other.
TEST_P(BothWays, ConvertsToTheSameBytesAndBack) {
    const auto& c = GetParam();
    auto gbk = image::utf8ToGbk(c.utf8);
    // ASSERT stops the test before an empty result is dereferenced, and the streamed error shows
    // the converter's reason.
    ASSERT_TRUE(gbk) << gbk.error();
    EXPECT_EQ(*gbk, c.gbk);
    auto utf8 = image::gbkToUtf8(c.gbk);
    ASSERT_TRUE(utf8) << utf8.error();
    EXPECT_EQ(*utf8, c.utf8);
}

// The cases are empty input, ASCII passed through unchanged, pure and mixed two-byte text, a
// three-byte UTF-8 sequence that becomes a single GBK byte, and a NUL inside the text. The NUL
// case needs the length-taking std::string constructor, because a C literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Texts, BothWays,
                         testing::Values(Pair{"empty", "", ""}, Pair{"ascii", "00 AB CD //./COM3", "00 AB CD //./COM3"},
                                         Pair{"captions", "启动停止", "\xC6\xF4\xB6\xAF\xCD\xA3\xD6\xB9"},
                                         Pair{"mixed", "节分 1", "\xBD\xDA\xB7\xD6 1"},
                                         Pair{"euroSignIsOneByte", "\xE2\x82\xAC", "\x80"},
                                         Pair{"embeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)}),
                         testing_support::byName);

// One input the converters must reject. fromUtf8 picks the direction, and error is the exact
// message expected.
struct Refusal {
    const char* name;
    bool fromUtf8; // else from GBK
    std::string text;
    const char* error;
};

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, NamesTheOffsetOfTheFirstBadByte) {
    const auto& c = GetParam();
    auto converted = c.fromUtf8 ? image::utf8ToGbk(c.text) : image::gbkToUtf8(c.text);
    // The message that dereferences converted is only built when the assertion fails, which is
    // exactly when a value exists.
    ASSERT_FALSE(converted) << "converted to " << testing::PrintToString(*converted);
    EXPECT_EQ(converted.error(), c.error);
}

// Offsets are byte offsets where the bad sequence starts, not where the input ends. In
// utf8CutShort the truncated sequence begins at 1, not at the length 3. A valid four-byte
// character with no GBK form is reported the same way at its first byte, 2. In utf8BadAfterChinese
// the character takes bytes 0 to 2, so the bad byte is at 3. In gbkBadTrail the pair at 0 is fine
// and the lead at 2 is blamed for its trail.
INSTANTIATE_TEST_SUITE_P(
    Texts, Refused,
    testing::Values(Refusal{"utf8StrayContinuation", true, "ab\x80", "text: byte at offset 2 is not valid UTF-8"},
                    Refusal{"utf8CutShort", true, "a\xE5\x90", "text: byte at offset 1 is not valid UTF-8"},
                    Refusal{"utf8WithoutGbkCounterpart", true, "ok\xF0\x9F\x98\x80",
                            "text: byte at offset 2 is not valid UTF-8"},
                    Refusal{"utf8BadAfterChinese", true, "启\xFF", "text: byte at offset 3 is not valid UTF-8"},
                    Refusal{"gbkLeadAtTheEnd", false, "ab\xC6", "text: byte at offset 2 is not valid GBK"},
                    Refusal{"gbkBadTrail", false, "\xC6\xF4\x81\x7F", "text: byte at offset 2 is not valid GBK"},
                    Refusal{"gbkFF", false, "\xFF", "text: byte at offset 0 is not valid GBK"}),
    testing_support::byName);

struct Lenient {
    const char* name;
    std::string gbk;
    std::string shown; // UTF-8
};

class ShownLeniently : public testing::TestWithParam<Lenient> {};

// What a window shows never fails: the valid characters stay, each bad byte is a replacement mark.
TEST_P(ShownLeniently, KeepsTheValidPartsAndMarksTheRest) {
    EXPECT_EQ(image::gbkToUtf8Lenient(GetParam().gbk), GetParam().shown);
}

// In leadWithBadTrail the lead byte alone becomes the mark and the byte after it survives as its
// own character. The literal is split so that the hex escape does not swallow the following 5.
INSTANTIATE_TEST_SUITE_P(Texts, ShownLeniently,
                         testing::Values(Lenient{"valid", "\xb4\xae\xbf\xda 12:34", "串口 12:34"},
                                         Lenient{"leadAtTheEnd", "12\xb4", "12\uFFFD"},
                                         Lenient{"leadWithBadTrail", "\xb4\x7f" "5", "\uFFFD\x7f" "5"},
                                         Lenient{"strayHighByte", "\xff\xb4\xae", "\uFFFD串"}),
                         testing_support::byName);

// The reverse lenient direction: any character without a GBK form, and a sequence cut short, each
// become one question mark. In the last case both leftover bytes give a single mark.
TEST(ReadLeniently, ACharacterWithoutGbkFormBecomesAQuestionMark) {
    EXPECT_EQ(image::utf8ToGbkLenient("串口"), "\xb4\xae\xbf\xda");
    EXPECT_EQ(image::utf8ToGbkLenient("a\U0001F600串"), "a?\xb4\xae");
    EXPECT_EQ(image::utf8ToGbkLenient("a\xe5\x90"), "a?") << "a sequence cut short";
}

} // namespace
