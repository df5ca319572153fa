// The size bound of the careful file reader, also for files whose size the system does not know
// in advance: /proc reports 0 bytes for files that hold text.
#include "platform/regular_file.h"

#include "support/case_names.h"
#include "pty_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

struct SizeCase {
    const char* name;
    std::string bytes; // written to a file, unless `path` names one
    const char* path;  // an existing file to read instead
    std::size_t limit;
    const char* expected; // part of the text read, or of the refusal
    bool read;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class RegularFileSizes : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "regular-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(RegularFileSizes, ReadsUpToTheLimitAndRefusesMore) {
    const auto& c = GetParam();
    fs::path file = c.path ? fs::path(c.path) : dir / "f";
    if (!c.path) testing_platform::writeBytes(file, c.bytes);
    const auto got = platform::readRegularFile(file, c.limit);
    if (c.read) {
        ASSERT_TRUE(got.has_value()) << got.error();
        ASSERT_TRUE(got->has_value()) << "read as missing";
        EXPECT_NE((*got)->find(c.expected), std::string::npos) << **got;
        if (!c.path) {
            EXPECT_EQ(**got, c.bytes);
        }
    } else {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegularFileSizes,
    ::testing::Values(SizeCase{"empty_file", "", nullptr, 16, "", true},
                      SizeCase{"at_the_limit", std::string(16, 'x'), nullptr, 16, "xxxx", true},
                      SizeCase{"one_byte_over", std::string(17, 'x'), nullptr, 16, "larger than 16 bytes", false},
                      SizeCase{"size_unknown_in_advance", "", "/proc/self/status", 1 << 20, "Name:", true},
                      SizeCase{"size_unknown_and_over", "", "/proc/self/status", 16, "larger than 16 bytes", false}),
    testing_support::byName);

} // namespace
