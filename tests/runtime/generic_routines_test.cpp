/*
 * These tests cover runtime helper routines: byte-wise text comparison that treats null as empty,
 * text and byte-set concatenation, truncation toward zero, and bounds-checked element access.
 * Fixtures derived from `WithRuntime` build a `HeadlessRuntime` before each test. A failed element
 * access appears as a thrown `RuntimeErrorReported` that carries the error code, routine and
 * position given to the call.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "runtime/commands.h"
#include "runtime/generic_routines.h"
#include "support/headless_runtime.h"
#include "ui/main_window_layout.h"
#include "support/case_names.h"

namespace {

using testing_support::HeadlessRuntime;
using testing_support::RuntimeErrorReported;

// `expected` is the sign of the comparison: -1, 0 or 1.
struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

class CompareText : public ::testing::TestWithParam<CompareCase> {};

// Bytes compare as unsigned, so a string starting with a byte above 0x7F sorts after "a". "59"
// sorting before "9" shows the comparison is lexical, not numeric.
TEST_P(CompareText, ComparesBytesUnsignedWithNullAsEmpty) {
    const auto& c = GetParam();
    EXPECT_EQ(runtime::compareText(c.a, c.b), c.expected);
}

// Null equals empty, and a shorter prefix sorts first: "0" is less than "00", and "0" is greater
// than null.
INSTANTIATE_TEST_SUITE_P(Cases, CompareText,
                         ::testing::Values(CompareCase{nullptr, "", 0}, CompareCase{"", nullptr, 0},
                                           CompareCase{nullptr, nullptr, 0}, CompareCase{"0", nullptr, 1},
                                           CompareCase{nullptr, "0", -1}, CompareCase{"0", "0", 0},
                                           CompareCase{"0", "00", -1}, CompareCase{"00", "0", 1},
                                           CompareCase{"a", "b", -1}, CompareCase{"\xb6\xa8", "a", 1},
                                           CompareCase{"59", "9", -1}),
                         testing_support::namedBy([](const CompareCase& c) {
                             return testing_support::identifier(c.a) + "_vs_" + testing_support::identifier(c.b);
                         }));

class WithRuntime : public ::testing::Test {
protected:
    // Each test of a derived fixture gets a fresh runtime, which is destroyed when the test ends.
    HeadlessRuntime rt{ui::allWindows(), {}};
};

TEST_F(WithRuntime, ConcatenationAlwaysGivesANewBlock) {
    // Even when every part is empty or null, the result is a real block holding only the
    // terminator.
    auto both = runtime::concatText({"", nullptr});
    ASSERT_NE(both.get(), nullptr);
    EXPECT_EQ(both.get()[0], '\0');

    // Null parts add nothing. The lengths 6, 2, 1 and 2 sum to 11.
    auto joined = runtime::concatText({"00 00 ", "2D", nullptr, " ", "07"});
    EXPECT_STREQ(joined.c_str(), "00 00 2D 07");
    EXPECT_EQ(std::strlen(joined.get()), 11u);
}

TEST_F(WithRuntime, ByteSetConcatenationOfEmptyPartsIsNull) {
    // A header `{1, 0}` has one dimension and zero elements. Joining only empty or null sets
    // yields null, not an empty block.
    runtime::ByteSetHeader empty{1, 0};
    EXPECT_EQ(runtime::concatByteSets({nullptr, &empty}).get(), nullptr);

    auto a = runtime::command::toByteSet("AB");
    auto b = runtime::command::toByteSet(std::uint8_t{0x7F});
    // The result keeps one dimension, and its count is the sum of the parts: 2 + 1 = 3.
    auto joined = runtime::concatByteSets({a.get(), nullptr, b.get()});
    ASSERT_NE(joined.get(), nullptr);
    EXPECT_EQ(joined.get()->dimensions, 1u);
    ASSERT_EQ(joined.get()->count, 3u);
    EXPECT_EQ(std::memcmp(runtime::byteSetData(joined.get()), "AB\x7F", 3), 0);
}

TEST(Truncation, GoesTowardZeroAndRestoresTheRoundingMode) {
    // With upward rounding, a conversion that used the current mode would turn 2.9 into 3. The
    // checks prove the routine truncates either way and leaves the mode as it found it.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    EXPECT_EQ(runtime::truncateTowardZero(2.9), 2);
    EXPECT_EQ(runtime::truncateTowardZero(-2.9), -2);
    EXPECT_EQ(runtime::truncateTowardZero(7.0 / 2.0), 3);
    // A value above 2^32 shows that the result is not cut to 32 bits.
    EXPECT_EQ(runtime::truncateTowardZero(4294967296.5), 4294967296LL);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // Restoring round-to-nearest keeps the upward mode from leaking into later tests.
    std::fesetround(FE_TONEAREST);
}

// `index` is 1-based, as `"xyz"[c.index - 1]` below shows.
struct AccessCase {
    std::int64_t index;
    std::uint32_t expectedError; // 0: no error
};

class ElementAccess : public WithRuntime, public ::testing::WithParamInterface<AccessCase> {};

// The routine and position passed to `elementAt` must come back unchanged in the reported error.
TEST_P(ElementAccess, ChecksBothBounds) {
    auto set = runtime::command::toByteSet("xyz");
    const auto& c = GetParam();
    if (c.expectedError == 0) {
        auto* element = static_cast<std::uint8_t*>(runtime::elementAt(set.get(), c.index, 1, {0x0401E6E0, 7}));
        EXPECT_EQ(*element, "xyz"[c.index - 1]);
        return;
    }
    try {
        runtime::elementAt(set.get(), c.index, 1, {0x0401E6E0, 7});
        FAIL() << "no runtime error for index " << c.index;
    } catch (const RuntimeErrorReported& e) {
        EXPECT_EQ(e.code, c.expectedError);
        EXPECT_EQ(e.routine, 0x0401E6E0u);
        EXPECT_EQ(e.position, 7u);
    }
}

// Indices 0 and -5 report code 4, and 4 and 2^33 report code 1. The 2^33 row shows the index is
// not reduced to 32 bits before the check.
INSTANTIATE_TEST_SUITE_P(Cases, ElementAccess,
                         ::testing::Values(AccessCase{1, 0}, AccessCase{3, 0}, AccessCase{0, 4}, AccessCase{-5, 4},
                                           AccessCase{4, 1}, AccessCase{1LL << 33, 1}),
                         testing_support::namedBy([](const AccessCase& c) {
                             return "index" + testing_support::identifier(std::to_string(c.index));
                         }));

// `elementCount` reads the first word as the number of dimensions and multiplies the extents that
// follow. For `{2, 2, 3}` that is 2 × 3 = 6, and zero dimensions give 0. A null block makes
// `elementAt` report an error.
TEST_F(WithRuntime, ElementAccessOnNullOrDimensionlessBlocksHasNoElements) {
    EXPECT_EQ(runtime::elementCount(nullptr), 0u);
    std::uint32_t noDimensions[1] = {0};
    EXPECT_EQ(runtime::elementCount(noDimensions), 0u);
    std::uint32_t twoByThree[3] = {2, 2, 3};
    EXPECT_EQ(runtime::elementCount(twoByThree), 6u);
    EXPECT_THROW(runtime::elementAt(nullptr, 1, 1, {1, 1}), RuntimeErrorReported);
}

} // namespace
