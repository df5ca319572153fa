// The library commands through the application's wrappers, so the argument records are encoded
// by one side and decoded by the other as in the running program.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "corelib/library_commands.h"
#include "runtime/commands.h"
#include "runtime/command_numbers.h"
#include "support/headless_runtime.h"
#include "ui/main_window_layout.h"
#include "support/case_names.h"

namespace {

using namespace runtime;
using testing_support::BadRuntimeCall;
using testing_support::HeadlessRuntime;

// Fixture for the library-command tests. It builds a headless runtime from the application's
// window list with no code entries, so only the library commands and the block allocator are in
// play.
class LibraryCommands : public ::testing::Test {
protected:
    // This check runs after the test body has returned and its locals are gone, so any block still
    // counted was never given back.
    ~LibraryCommands() override { EXPECT_EQ(rt.liveBlocks(), 0) << "a block was not given back"; }
    HeadlessRuntime rt{ui::allWindows(), {}};

    // Copies a byte set's payload using its count field rather than a terminator, so embedded zero
    // bytes survive (as in the zeroBytes case). A null set reads as an empty string.
    static std::string bytes(const OwnedByteSet& s) {
        return s.get() ? std::string(reinterpret_cast<const char*>(byteSetData(s.get())), s.get()->count)
                       : std::string();
    }
};

// One row of the toText table: a double and the exact text expected back.
struct NumberText {
    double value;
    const char* text;
};

class ToTextOfNumbers : public LibraryCommands, public ::testing::WithParamInterface<NumberText> {};

TEST_P(ToTextOfNumbers, GivesPlainDecimalDigits) {
    EXPECT_STREQ(command::toText(GetParam().value).c_str(), GetParam().text);
}

// Three rows expect "0", and identifier alone would give all three the name "0". indexedBy
// prefixes the index, so they become 0_0, 1_0 and 6_0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToTextOfNumbers,
    ::testing::Values(NumberText{0.0, "0"}, NumberText{-0.0, "0"}, NumberText{9.0, "9"}, NumberText{58.0, "58"},
                      NumberText{-1.0, "-1"}, NumberText{2147483648.0, "2147483648"}, NumberText{1.0 - 1.0, "0"}),
    // 0.0, -0.0 and a computed zero all read "0".
    testing_support::indexedBy([](const NumberText& c) { return testing_support::identifier(c.text); }));

// The result must equal the input but live in a different block. The pointer comparison rules out
// toText handing back its argument.
TEST_F(LibraryCommands, ToTextOfATextIsAnEqualNewBlock) {
    const char original[] = "14";
    auto copy = command::toText(original);
    EXPECT_STREQ(copy.c_str(), "14");
    EXPECT_NE(copy.get(), original);
}

// value32 and value64 differ only where the text is outside the 32-bit range. For example,
// "2147483648" gives INT_MAX for 32 bits but 2147483648 for 64 bits.
struct IntegerText {
    const char* text;
    std::int32_t value32;
    std::int64_t value64;
};

class TextToInteger : public LibraryCommands, public ::testing::WithParamInterface<IntegerText> {};

TEST_P(TextToInteger, ReadsDecimalAndSaturates) {
    EXPECT_EQ(command::textToInt32(GetParam().text), GetParam().value32);
    EXPECT_EQ(command::textToInt64(GetParam().text), GetParam().value64);
}

// The table pins the parsing rules. Empty or non-digit text gives 0, a leading space is skipped,
// and reading stops at the first non-digit ("12ab" gives 12). Values beyond the range clamp to the
// type's limits instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, TextToInteger,
                         ::testing::Values(IntegerText{"0", 0, 0}, IntegerText{"59", 59, 59}, IntegerText{"-1", -1, -1},
                                           IntegerText{"", 0, 0}, IntegerText{"00", 0, 0}, IntegerText{" 7", 7, 7},
                                           IntegerText{"12ab", 12, 12}, IntegerText{"abc", 0, 0},
                                           IntegerText{"2147483647", INT_MAX, 2147483647LL},
                                           IntegerText{"2147483648", INT_MAX, 2147483648LL},
                                           IntegerText{"-2147483648", INT_MIN, -2147483648LL},
                                           IntegerText{"99999999999999999999", INT_MAX, LLONG_MAX},
                                           IntegerText{"-99999999999999999999", INT_MIN, LLONG_MIN}),
                         testing_support::namedBy([](const IntegerText& c) {
                             // The texts here give distinct names. "" becomes "empty", "-1"
                             // becomes "minus1", and " 7" becomes "7" once its leading underscore
                             // is dropped.
                             return testing_support::identifier(c.text);
                         }));

TEST_F(LibraryCommands, TextPieces) {
    // Counts characters, spaces included. A null text has length 0 instead of failing.
    EXPECT_EQ(command::textLength("00 0A"), 5);
    EXPECT_EQ(command::textLength(nullptr), 0);
    EXPECT_STREQ(command::textRight("0123", 2).c_str(), "23");
    // A count past the end gives the whole text, and a count of 0 gives an empty text.
    EXPECT_STREQ(command::textRight("0123", 9).c_str(), "0123");
    EXPECT_STREQ(command::textRight("0123", 0).c_str(), "");
    // Positions are 1-based: start 2 of "0A3B" is "A". A length running past the end is cut short,
    // so start 4 with length 5 gives "B".
    EXPECT_STREQ(command::textMiddle("0A3B", 2, 1).c_str(), "A");
    EXPECT_STREQ(command::textMiddle("0A3B", 4, 5).c_str(), "B");
    // A start past the end or a start of 0 gives an empty text.
    EXPECT_STREQ(command::textMiddle("0A3B", 5, 1).c_str(), "");
    EXPECT_STREQ(command::textMiddle("0A3B", 0, 1).c_str(), "");
    EXPECT_STREQ(command::removeBlanks(" 00 0A  3B ").c_str(), "000A3B");
    EXPECT_STREQ(command::blankText(3).c_str(), "   ");
    // A negative count gives an empty text, not a failure.
    EXPECT_STREQ(command::blankText(-2).c_str(), "");
    EXPECT_DOUBLE_EQ(command::divide(5.0, 2.0), 2.5);
}

TEST_F(LibraryCommands, ByteSets) {
    EXPECT_EQ(bytes(command::toByteSet("AB")), "AB");
    // Empty input gives a null set, not an allocated empty one; the same holds for zeroBytes(0).
    EXPECT_EQ(command::toByteSet("").get(), nullptr);
    // An int32 is stored low byte first, so 0x11223344 becomes 44 33 22 11.
    EXPECT_EQ(bytes(command::toByteSet(std::int32_t{0x11223344})), std::string("\x44\x33\x22\x11", 4));
    EXPECT_EQ(bytes(command::zeroBytes(3)), std::string(3, '\0'));
    EXPECT_EQ(command::zeroBytes(0).get(), nullptr);

    auto hay = command::toByteSet("0123456789ABCDEF");
    EXPECT_EQ(command::byteSetLength(hay.get()), 16);
    EXPECT_EQ(command::byteSetLength(nullptr), 0);
    EXPECT_EQ(bytes(command::byteSetLeft(hay.get(), 4)), "0123");
    EXPECT_EQ(bytes(command::byteSetLeft(hay.get(), 40)), "0123456789ABCDEF");
    auto needle = command::toByteSet("B");
    // findBytes returns a 1-based position and 0 when absent. Digits fill positions 1 to 10 and A
    // is 11, so "B" is found at 12.
    EXPECT_EQ(command::findBytes(hay.get(), needle.get()), 12);
    auto absent = command::toByteSet("G");
    EXPECT_EQ(command::findBytes(hay.get(), absent.get()), 0);
}

TEST_F(LibraryCommands, AByteArgumentIsItsLowEightBits) {
    // Leftovers in bits 8-31 of the word must not reach the byte.
    const ArgRecord record{0xABCD12u, 0, static_cast<std::uint32_t>(TypeTag::byte)};
    // The command is run through the dispatcher directly with a hand-built record. Its 64-bit
    // result carries the set's address, which is wrapped in OwnedByteSet so the block is released
    // before the fixture counts live blocks.
    auto result = corelib::runLibraryCommand(static_cast<std::uint32_t>(LibraryCommand::toByteSet), {&record, 1}, rt);
    OwnedByteSet set(reinterpret_cast<ByteSetRef>(static_cast<std::uintptr_t>(result)));
    EXPECT_EQ(bytes(set), "\x12");
}

// Three malformed calls must each throw BadRuntimeCall and not run: an unknown command number,
// textLength given an int32 argument, and textRight given no arguments.
TEST_F(LibraryCommands, MalformedCallsAreRefused) {
    const ArgRecord number = arg::int32(5);
    EXPECT_THROW(corelib::runLibraryCommand(0x999, {&number, 1}, rt), BadRuntimeCall);
    EXPECT_THROW(corelib::runLibraryCommand(static_cast<std::uint32_t>(LibraryCommand::textLength), {&number, 1}, rt),
                 BadRuntimeCall);
    EXPECT_THROW(corelib::runLibraryCommand(static_cast<std::uint32_t>(LibraryCommand::textRight), {}, rt),
                 BadRuntimeCall);
}

// A plain test with no fixture, since only the record encoders run and no runtime is needed.
TEST(ArgumentRecords, PointersFillBothWordsAndDoublesKeepTheirBits) {
    static const char text[] = "x";
    const auto record = arg::text(text);
    EXPECT_EQ(arg::pointer(record), text);
    // The text record is expected to carry exactly this tag word.
    EXPECT_EQ(record.tag, 0x80000004u);
    const auto d = arg::float64(16.0);
    EXPECT_EQ(d.low, 0u);
    // 16.0 is 2 to the 4th, so its exponent field is 1023 + 4 = 0x403 and the mantissa is zero.
    // That gives a high word of 0x40300000 and a low word of 0.
    EXPECT_EQ(d.high, 0x40300000u);
    EXPECT_EQ(arg::asDouble(d), 16.0);
    // The two window words go into the low and high halves unchanged, under their own tag.
    const auto w = arg::window({0x5201da13, 0x0601da12});
    EXPECT_EQ(w.low, 0x5201da13u);
    EXPECT_EQ(w.high, 0x0601da12u);
    EXPECT_EQ(w.tag, 0x00010001u);
}

} // namespace
