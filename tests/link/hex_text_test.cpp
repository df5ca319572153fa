/*
 * Checks the hex text helpers under a headless runtime: integers to the shortest uppercase hex,
 * 32-bit values to eight padded digits, and hex text to a byte set. The shared fixture's
 * destructor requires that no runtime block is still alive. This works because the test body's
 * locals, including returned strings and sets, are destroyed before the fixture, and rt only after
 * that check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/hex_text.h"
#include "support/headless_runtime.h"
#include "support/case_names.h"

namespace {

using testing_support::HeadlessRuntime;

class HexText : public ::testing::Test {
protected:
    ~HexText() override { EXPECT_EQ(rt.liveBlocks(), 0); }
    HeadlessRuntime rt{{}, {}};
};

struct NumberCase {
    std::int64_t value;
    const char* hex;
};

class IntegerToHexText : public HexText, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(IntegerToHexText, GivesTheShortestUppercaseForm) {
    // -1 appears as sixteen F's, its 64-bit two's complement pattern.
    EXPECT_STREQ(links::integerToHexText(GetParam().value).c_str(), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerToHexText,
    ::testing::Values(NumberCase{0, "0"}, NumberCase{9, "9"}, NumberCase{10, "A"}, NumberCase{16, "10"},
                      NumberCase{59, "3B"}, NumberCase{255, "FF"}, NumberCase{256, "100"},
                      NumberCase{1LL << 32, "100000000"}, NumberCase{0x123456789ALL, "123456789A"},
                      NumberCase{-1, "FFFFFFFFFFFFFFFF"}),
    testing_support::namedBy([](const NumberCase& c) { return "hex" + testing_support::identifier(c.hex); }));

// Values shorter than eight digits get leading zeros, so 0x2D becomes 0000002D.
TEST_F(HexText, Int32ToHex8PadsToEightDigits) {
    EXPECT_STREQ(links::int32ToHex8(0).c_str(), "00000000");
    EXPECT_STREQ(links::int32ToHex8(0xABCDEF01u).c_str(), "ABCDEF01");
    EXPECT_STREQ(links::int32ToHex8(0x2Du).c_str(), "0000002D");
}

struct BytesCase {
    const char* text;
    std::string bytes;
    const char* name = nullptr; // where the text alone names it badly
};

class HexTextToBytes : public HexText, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(HexTextToBytes, PairsDigitsAfterRemovingBlanks) {
    // A copy taken before the call, compared afterwards to show the text was left unchanged.
    const std::string before = GetParam().text;
    const char* text = GetParam().text;
    auto set = links::hexTextToBytes(text);
    // A null set reads as no bytes; otherwise count bytes are copied from byteSetData.
    const std::string got =
        set.get() ? std::string(reinterpret_cast<const char*>(runtime::byteSetData(set.get())), set.get()->count)
                  : std::string();
    EXPECT_EQ(got, GetParam().bytes);
    EXPECT_EQ(before, text) << "the argument must stay unchanged";
}

// Blanks are removed before pairing, and an odd last digit is dropped. For example, "01 100 02"
// becomes 0110002, giving 01 10 00 with the final 2 dropped; "7" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextToBytes,
    ::testing::Values(BytesCase{" 00 0A 3B ", std::string("\x00\x0A\x3B", 3)},
                      BytesCase{"00 0", std::string("\x00", 1)}, BytesCase{"01 100 02", std::string("\x01\x10\x00", 3)},
                      BytesCase{"00 00 2D 07 3F 0F 00 AB CD ", std::string("\x00\x00\x2D\x07\x3F\x0F\x00\xAB\xCD", 9)},
                      BytesCase{"FF", "\xFF"}, BytesCase{"", ""}, BytesCase{"   ", "", "blanks"}, BytesCase{"7", ""}),
    testing_support::namedBy([](const BytesCase& c) {
        // Cases whose text gives a poor identifier, such as all blanks, carry their own name.
        return c.name ? std::string(c.name) : testing_support::identifier(c.text);
    }));

} // namespace
