/*
 * Checks the timeout arithmetic alone, with no port: readWaitFor turns a CommTimeouts and a byte
 * count into an optional total wait, an optional gap between bytes and a first-bytes flag, and
 * writeWaitFor turns one into an optional total write wait. An absent wait means no limit.
 */
#include "platform/linux/serial_timeouts.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace platform;
using std::chrono::milliseconds;

// One read case: timeouts in the order interval, total multiplier, total constant, then the two
// write fields, followed by the bytes requested and the expected result.
struct WaitCase {
    const char* name;
    CommTimeouts timeouts;
    std::uint32_t count;
    std::optional<milliseconds> total;
    std::optional<milliseconds> interval;
    bool firstBytes;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class ReadWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ReadWaits, FollowTheTimeoutRules) {
    const auto& c = GetParam();
    // For example, in multiplierAndConstant 3 ms times 10 bytes plus 7 ms gives the 37 ms total,
    // and with no interval set there is no gap limit.
    const auto w = readWaitFor(c.timeouts, c.count);
    EXPECT_EQ(w.total, c.total);
    EXPECT_EQ(w.interval, c.interval);
    // The flag holds only with both interval and multiplier at MAXDWORD and a constant strictly
    // between zero and MAXDWORD; then the read waits at most that constant.
    EXPECT_EQ(w.returnOnFirstBytes, c.firstBytes);
}

constexpr auto maxDword = MAXDWORD;
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWaits,
    ::testing::Values(
        WaitCase{"allZeroWaitsForEver", {0, 0, 0, 0, 0}, 10, std::nullopt, std::nullopt, false},
        WaitCase{"multiplierAndConstant", {0, 3, 7, 0, 0}, 10, milliseconds(37), std::nullopt, false},
        WaitCase{"intervalOnly", {25, 0, 0, 0, 0}, 10, std::nullopt, milliseconds(25), false},
        // 2 x 2^31 + 5 overflows 32 bits.
        WaitCase{
            "noThirtyTwoBitOverflow", {0, 2, 5, 0, 0}, 0x80000000u, milliseconds(0x100000005ll), std::nullopt, false},
        WaitCase{"beyondACenturyIsNoLimit", {0, maxDword, maxDword, 0, 0}, maxDword, std::nullopt, std::nullopt, false},
        WaitCase{"immediate", {maxDword, 0, 0, 0, 0}, 10, milliseconds(0), std::nullopt, false},
        WaitCase{"firstBytes", {maxDword, maxDword, 200, 0, 0}, 10, milliseconds(200), std::nullopt, true},
        // Without a constant, or with MAXDWORD as constant, the rule for first bytes does not apply.
        WaitCase{"firstBytesNeedsAConstant",
                 {maxDword, maxDword, 0, 0, 0},
                 2,
                 milliseconds(2ll * maxDword),
                 milliseconds(maxDword),
                 false},
        WaitCase{
            "maxIntervalWithConstant", {maxDword, 0, 100, 0, 0}, 2, milliseconds(100), milliseconds(maxDword), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Write waits use only the last two fields: 2 ms times 100 bytes plus 50 gives 250. In the last
// check the read fields change nothing, and 3 times 2^31 must come out whole beyond 32 bits.
TEST(WriteWaits, FollowTheTimeoutRules) {
    EXPECT_EQ(writeWaitFor({0, 0, 0, 0, 0}, 100), std::nullopt);
    EXPECT_EQ(writeWaitFor({0, 0, 0, 2, 50}, 100), milliseconds(250));
    EXPECT_EQ(writeWaitFor({0, 0, 0, 0, 50}, 100), milliseconds(50));
    EXPECT_EQ(writeWaitFor({9, 9, 9, 3, 0}, 0x80000000u), milliseconds(3ll * 0x80000000u));
}

} // namespace
