/*
 * Table-driven checks of parseOptions. Each case gives an argument list and either the start of
 * the error it must be refused with, or the fields a good parse must yield. The one parameterized
 * test picks its branch from whether the case's error text is empty, and the suite names each
 * generated test after the case's name field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

using scoreboard_sim::Options;
using scoreboard_sim::parseOptions;

// One row of the table; name becomes the generated test's suffix, so it must be unique among the
// rows and usable in a test name.
struct OptionsCase {
    const char* name;
    std::vector<const char*> args;
    const char* error; // start of the message; empty when the arguments are good
    // Value-initialized when a row leaves it out, so refused rows need none and good rows are
    // compared with default Options in every field they do not set.
    Options expected{};
};

class ScoreboardOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ScoreboardOptions, parsedOrRefusedWithTheArgumentNamed) {
    const OptionsCase& c = GetParam();
    const auto parsed = parseOptions(c.args);
    // An empty error text picks the success branch, as in "none", which expects default Options.
    if (*c.error != '\0') {
        ASSERT_FALSE(parsed.has_value());
        // rfind from position 0 only matches at index 0, so this is a prefix test: "--map 0: "
        // accepts whatever reason follows the colon.
        EXPECT_EQ(parsed.error().rfind(c.error, 0), 0u) << parsed.error();
        return;
    }
    // The streamed message is only built when the assertion fails, which is exactly when error()
    // holds a value.
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->mapPort, c.expected.mapPort);
    EXPECT_EQ(parsed->device, c.expected.device);
    EXPECT_EQ(parsed->seconds, c.expected.seconds);
    EXPECT_EQ(parsed->quiet, c.expected.quiet);
    EXPECT_EQ(parsed->display, c.expected.display);
    EXPECT_EQ(parsed->help, c.expected.help);
}

// Each row is one test, e.g. Table/ScoreboardOptions.parsedOrRefusedWithTheArgumentNamed/soakRun,
// named by the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreboardOptions,
    ::testing::Values(OptionsCase{"none", {}, "", {}},
                      OptionsCase{"soakRun",
                                  {"--map", "3", "--seconds", "12", "--quiet"},
                                  "",
                                  {.mapPort = 3, .device = "", .seconds = 12, .quiet = true}},
                      OptionsCase{"displayOnDevice",
                                  {"--device", "/dev/ttyUSB1", "--display"},
                                  "",
                                  {.device = "/dev/ttyUSB1", .display = true}},
                      OptionsCase{"fractionOfSeconds", {"--seconds", "0.5"}, "", {.device = "", .seconds = 0.5}},
                      OptionsCase{"zeroSecondsRunsOn", {"--seconds", "0"}, "", {}},
                      OptionsCase{"help", {"--help"}, "", {.device = "", .help = true}},
                      OptionsCase{"portZero", {"--map", "0"}, "--map 0: "},
                      OptionsCase{"port256", {"--map", "256"}, "--map 256: "},
                      OptionsCase{"portWithTrailingText", {"--map", "3x"}, "--map 3x: "},
                      OptionsCase{"portNegative", {"--map", "-3"}, "--map -3: "},
                      OptionsCase{"mapWithoutValue", {"--map"}, "--map needs a value"},
                      OptionsCase{"secondsNotANumber", {"--seconds", "soon"}, "--seconds soon: "},
                      OptionsCase{"secondsNegative", {"--seconds", "-1"}, "--seconds -1: "},
                      OptionsCase{"secondsInfinite", {"--seconds", "inf"}, "--seconds inf: "},
                      OptionsCase{"deviceEmpty", {"--device", ""}, "--device needs a path"},
                      OptionsCase{
                          "mapAndDevice", {"--map", "3", "--device", "/dev/ttyS0"}, "--map and --device exclude"},
                      OptionsCase{"unknown", {"--loud"}, "unknown argument --loud"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

} // namespace
