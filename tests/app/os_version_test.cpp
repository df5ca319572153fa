/*
 * Checks that platform::parseKernelRelease splits release strings into major, minor and build, and
 * that app::packOsVersion and packOsBuild pack those numbers, including for oversized and
 * unparsable input.
 */
#include <gtest/gtest.h>

#include "app/globals.h"
#include "platform/os_version.h"
#include "support/case_names.h"

namespace {

struct ReleaseCase {
    const char* release;
    std::uint32_t major, minor, build;
    std::uint32_t packedVersion;
};

class KernelRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(KernelRelease, ParsesAndPacks) {
    const auto& c = GetParam();
    const auto v = platform::parseKernelRelease(c.release);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.build, c.build);
    const runtime::command::SystemVersion reported{v.major, v.minor, v.build, v.servicePack};
    EXPECT_EQ(app::packOsVersion(reported), c.packedVersion);
    EXPECT_EQ(app::packOsBuild(reported), c.build & 0xFFFF);
}

// Major goes in the high byte and minor in the low: 6.1 gives 0x0601, and 256.300 gives 0x00 and
// 300 & 0xFF = 0x2C; an empty release and "x.y" both give all zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernelRelease,
    ::testing::Values(ReleaseCase{"6.1.0-18-amd64", 6, 1, 0, 0x0601}, ReleaseCase{"5.10.209", 5, 10, 209, 0x050A},
                      ReleaseCase{"10.0", 10, 0, 0, 0x0A00},
                      // Only the low byte of each number is kept.
                      ReleaseCase{"256.300.70000", 256, 300, 70000, 0x002C}, ReleaseCase{"", 0, 0, 0, 0},
                      ReleaseCase{"x.y", 0, 0, 0, 0}),
    testing_support::namedBy([](const ReleaseCase& c) { return testing_support::identifier(c.release); }));

} // namespace
