// The one way image/ reads and writes fields: little-endian whatever the host, never outside the
// range, the first error kept with its field and offset.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "image/byte_cursor.h"

namespace {

using image::ByteCursor;
using image::ByteSink;
using Bytes = std::vector<std::uint8_t>;

// The reads start at offset 0 and then at offset 1, so multi-byte words are assembled from
// unaligned positions. After the u64 at 1, the i32 ends exactly at byte 13, the data's end.
TEST(ByteCursor, assemblesLittleEndianWordsAtAnyAlignment) {
    const Bytes bytes = {0xaa, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xfe, 0xff, 0xff, 0xff};
    ByteCursor c(bytes);
    EXPECT_EQ(c.u8("lead"), 0xaa);
    EXPECT_EQ(c.u16("half"), 0x0201);
    // Assigning a fresh cursor restarts reading at offset 0.
    c = ByteCursor(bytes);
    c.skip(1, "lead");
    EXPECT_EQ(c.u32("word"), 0x04030201u);
    c = ByteCursor(bytes);
    c.skip(1, "lead");
    EXPECT_EQ(c.u64("double word"), 0x0807060504030201u);
    // The bytes fe ff ff ff, read little-endian, form 0xfffffffe, which is -2 as a signed 32-bit
    // value.
    EXPECT_EQ(c.i32("signed"), -2);
    EXPECT_TRUE(c.atEnd());
    EXPECT_TRUE(c.ok()) << c.error();
}

// The range is bytes 0 to 6, and messages report base 0x100 plus the position. The failing u32 at
// position 4 therefore shows as 0x104, and the end as 0x106.
TEST(ByteCursor, keepsTheFirstErrorAndReadsZeroAfterIt) {
    const Bytes bytes = {1, 0, 0, 0, 2, 0, 0x7f};
    ByteCursor c(bytes, 0, 6, 0x100, "record", "unit 1: ");
    EXPECT_EQ(c.u32("first"), 1u);
    // A failed read returns 0 and does not advance, so the position stays at 4.
    EXPECT_EQ(c.u32("second"), 0u) << "two bytes are left in the range, the third lies outside it";
    EXPECT_EQ(c.position(), 4u);
    EXPECT_EQ(c.u8("third"), 0u) << "a byte that is there is not read once reading failed";
    EXPECT_EQ(c.error(), "unit 1: second at 0x104 needs 4 bytes but the record ends at 0x106");
}

// The requested end of 50 is cut to the data's 3 bytes, so one byte remains. With base 0 and no
// prefix, the message offsets are plain positions.
TEST(ByteCursor, aRangeOutsideTheDataIsClampedToIt) {
    const Bytes bytes = {1, 2, 3};
    ByteCursor c(bytes, 2, 50, 0, "data", "");
    EXPECT_EQ(c.remaining(), 1u);
    EXPECT_EQ(c.u16("half"), 0u);
    EXPECT_EQ(c.error(), "half at 0x2 needs 2 bytes but the data ends at 0x3");
}

// One failing case: its name, the input bytes, the reads to run, and the exact error expected.
struct FailingRead {
    const char* name;
    Bytes bytes;
    std::function<void(ByteCursor&)> read;
    std::string error;
};

// googletest finds this overload through argument-dependent lookup and prints only the case name,
// not the std::function and bytes.
void PrintTo(const FailingRead& c, std::ostream* os) { *os << c.name; }

class ByteCursorFailure : public testing::TestWithParam<FailingRead> {};

// With base 0x40, every offset in the expected messages is 0x40 plus the cursor position.
TEST_P(ByteCursorFailure, namesTheFieldAndItsOffset) {
    const FailingRead& c = GetParam();
    ByteCursor cursor(c.bytes, 0, c.bytes.size(), 0x40, "block", "window 0: ");
    c.read(cursor);
    EXPECT_FALSE(cursor.ok());
    EXPECT_EQ(cursor.error(), c.error);
}

// text reads a 4-byte length and then that many bytes: a length of 3 at 0x40 leaves only two
// bytes. In arrayCutShort, the first word fills 0x40 to 0x43, and the second needs 0x44 to 0x47
// but only three bytes remain.
INSTANTIATE_TEST_SUITE_P(
    Reads, ByteCursorFailure,
    testing::Values(FailingRead{"textLongerThanTheRange",
                                {3, 0, 0, 0, 'a', 'b'},
                                [](ByteCursor& c) { c.text("caption"); },
                                "window 0: caption length 3 at 0x40 runs past the block ending at 0x46"},
                    FailingRead{"lengthWordItselfCut",
                                {3, 0},
                                [](ByteCursor& c) { c.lengthAndBytes("list"); },
                                "window 0: list length at 0x40 needs 4 bytes but the block ends at 0x42"},
                    FailingRead{"largestLength",
                                {0xff, 0xff, 0xff, 0xff, 0},
                                [](ByteCursor& c) { c.text("text"); },
                                "window 0: text length 4294967295 at 0x40 runs past the block ending at 0x45"},
                    FailingRead{"textWithoutNul",
                                {'a', 'b', 'c'},
                                [](ByteCursor& c) { c.cString("name"); },
                                "window 0: name at 0x40 has no NUL before the block ends at 0x43"},
                    FailingRead{"secondTextWithoutNul",
                                {'a', 0, 'b'},
                                [](ByteCursor& c) {
                                    // The first read consumes "a" and its NUL, so the second read
                                    // starts at 0x42.
                                    c.cString("name");
                                    c.cString("remark");
                                },
                                "window 0: remark at 0x42 has no NUL before the block ends at 0x43"},
                    FailingRead{"skipPastTheEnd",
                                {0, 0},
                                [](ByteCursor& c) { c.skip(3, "reserved run"); },
                                "window 0: reserved run at 0x40 needs 3 bytes but the block ends at 0x42"},
                    FailingRead{"arrayCutShort",
                                {1, 0, 0, 0, 2, 0, 0},
                                [](ByteCursor& c) { c.u32s<2>("code"); },
                                "window 0: code at 0x44 needs 4 bytes but the block ends at 0x47"},
                    FailingRead{"laterFailureKeepsTheFirst",
                                {},
                                [](ByteCursor& c) {
                                    // u8 fails on the empty block first, so the later fail's own
                                    // message is dropped.
                                    c.u8("flags");
                                    c.fail("a message of its own");
                                },
                                "window 0: flags at 0x40 needs 1 bytes but the block ends at 0x40"}),
    [](const testing::TestParamInfo<FailingRead>& info) { return info.param.name; });

// The first cString consumes "ok" and its NUL, and the lone NUL at 3 reads as empty. text then
// takes the length 2 and "hi". distanceTo(9) is 0 because 9 is the very next byte, and no 0
// remains, so distanceTo(0) gives npos.
TEST(ByteCursor, readsTextsUpToTheirTerminator) {
    const Bytes bytes = {'o', 'k', 0, 0, 2, 0, 0, 0, 'h', 'i', 9};
    ByteCursor c(bytes);
    EXPECT_EQ(c.cString("name"), "ok");
    EXPECT_EQ(c.cString("remark"), "");
    EXPECT_EQ(c.text("caption"), "hi");
    EXPECT_EQ(c.distanceTo(9), 0u);
    EXPECT_EQ(c.distanceTo(0), std::string::npos);
    EXPECT_EQ(c.rest(), Bytes{9});
    EXPECT_TRUE(c.ok()) << c.error();
}

// text writes a 4-byte length followed by the bytes with no terminator. cString writes up to the
// first NUL and then one NUL, so "ab\0cd" becomes a, b, 0. The length-5 constructor keeps the
// embedded NUL in the string.
TEST(ByteSink, writesLittleEndianWords) {
    ByteSink out;
    out.u8(0xaa);
    out.u16(0x0201);
    out.u32(0x06050403);
    out.i32(-2);
    out.text("hi", "caption length");
    out.cString(std::string("ab\0cd", 5));
    const Bytes expected = {0xaa, 1, 2, 3, 4, 5, 6, 0xfe, 0xff, 0xff, 0xff, 2, 0, 0, 0, 'h', 'i', 'a', 'b', 0};
    EXPECT_EQ(out.take(), expected);
}

// The length 2^32 cannot fit a 32-bit word. It is reported at its would-be offset 0x4 instead of
// being written truncated. patchLength keeps the first error, yet still writes the later length 3,
// while offset 4 keeps its zero.
TEST(ByteSink, aLengthPast32BitsIsAnErrorNotAWrappedWord) {
    if (sizeof(std::size_t) <= sizeof(std::uint32_t)) GTEST_SKIP() << "no size can pass 32 bits on a 32-bit build";
    constexpr std::size_t tooLong = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    ByteSink out;
    out.u32(7);
    out.length(tooLong, "table size");
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "table size 4294967296 at 0x4 does not fit its 32-bit word");

    ByteSink patched;
    patched.u32(0);
    patched.u32(0);
    patched.patchLength(4, tooLong, "body size");
    patched.patchLength(0, 3, "record size");
    EXPECT_EQ(patched.error(), "body size 4294967296 at 0x4 does not fit its 32-bit word");
    EXPECT_EQ(patched.take(), (Bytes{3, 0, 0, 0, 0, 0, 0, 0})) << "a length that fits is still patched in";
}

} // namespace
