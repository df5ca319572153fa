// The simulator's `--map N`: only COM<N> changes while it runs, and the file is as it was after it
// ends, whether it ends by itself, by SIGTERM or by Ctrl+C.
#include "config_home.h"
#include "port_mapping.h"
#include "run_program.h"

#include "platform/settings_editor.h"
#include "platform/settings_text.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

namespace fs = std::filesystem;
using scoreboard_sim::PortMapping;
using testing_tools::slurp;

using MappingFile = testing_tools::ConfigHome;

struct MappingCase {
    const char* name;
    std::optional<std::string> before; // nothing: no file
    std::string whileMapped;
};
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class Mapping : public MappingFile, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(Mapping, OnlyTheEntryChangesAndComesBack) {
    const auto& c = GetParam();
    if (c.before) writeSettings(*c.before);
    {
        auto mapping = PortMapping::create(file(), 3, "/dev/pts/9");
        ASSERT_TRUE(mapping.has_value()) << mapping.error();
        EXPECT_EQ(slurp(file()), c.whileMapped);
    }
    if (c.before)
        EXPECT_EQ(slurp(file()), *c.before);
    else
        EXPECT_FALSE(fs::exists(file()));
}

const std::string crlfFile = "\xEF\xBB\xBF; mine\r\n[Install]\r\nPath=/opt/k\r\n[Ports]\r\nCOM3 = /dev/ttyUSB0\r\n"
                             "COM4=/dev/ttyUSB1\r\n[Keys]\r\nF1=x\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Mapping,
    ::testing::Values(MappingCase{"no_file", std::nullopt, "[Ports]\nCOM3=/dev/pts/9\n"},
                      MappingCase{"old_entry_among_others", crlfFile,
                                  "\xEF\xBB\xBF; mine\r\n[Install]\r\nPath=/opt/k\r\n[Ports]\r\nCOM3 = /dev/pts/9\r\n"
                                  "COM4=/dev/ttyUSB1\r\n[Keys]\r\nF1=x\r\n"},
                      MappingCase{"no_entry_yet", "[Ports]\nCOM1=/dev/ttyS0\n",
                                  "[Ports]\nCOM1=/dev/ttyS0\nCOM3=/dev/pts/9\n"},
                      MappingCase{"no_section_yet", "[Keys]\nF1=x", "[Keys]\nF1=x\n\n[Ports]\nCOM3=/dev/pts/9\n"}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

TEST_F(MappingFile, OtherChangesMadeMeanwhileAreKept) {
    writeSettings("[Ports]\nCOM3=/dev/ttyUSB0\n");
    {
        auto mapping = PortMapping::create(file(), 3, "/dev/pts/9");
        ASSERT_TRUE(mapping.has_value()) << mapping.error();
        EXPECT_EQ((*mapping)->previous(), "/dev/ttyUSB0");
        ASSERT_TRUE(platform::changeSetting(file(), "Ports", "COM4", "/dev/ttyACM0").has_value());
    }
    EXPECT_EQ(slurp(file()), "[Ports]\nCOM3=/dev/ttyUSB0\nCOM4=/dev/ttyACM0\n");
}

TEST_F(MappingFile, APortSomeoneElseMappedMeanwhileStaysTheirs) {
    writeSettings("[Ports]\n");
    {
        auto mapping = PortMapping::create(file(), 3, "/dev/pts/9");
        ASSERT_TRUE(mapping.has_value()) << mapping.error();
        ASSERT_TRUE(platform::changeSetting(file(), "Ports", "COM3", "/dev/ttyACM0").has_value());
        ::testing::internal::CaptureStderr();
    }
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("changed by someone else"), std::string::npos);
    EXPECT_EQ(slurp(file()), "[Ports]\nCOM3=/dev/ttyACM0\n");
}

TEST_F(MappingFile, AFileThatIsNotTextIsNotMapped) {
    const std::string before("[Ports]\0", 8);
    writeSettings(before);
    const auto mapping = PortMapping::create(file(), 3, "/dev/pts/9");
    ASSERT_FALSE(mapping.has_value());
    EXPECT_NE(mapping.error().find("NUL"), std::string::npos) << mapping.error();
    EXPECT_EQ(slurp(file()), before);
}

struct EndCase {
    const char* name;
    std::vector<std::string> extraArgs;
    int signal; // sent once the mapping is in place; 0: the simulator ends by itself
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SimulatorEnd : public MappingFile, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SimulatorEnd, PutsTheOldEntryBack) {
    const auto& c = GetParam();
    const std::string before = "; mine\n[Ports]\nCOM3=/dev/ttyUSB0\nCOM4=/dev/ttyUSB1\n\n[Keys]\nF1=x\n";
    writeSettings(before);
    std::string whileRunning;
    testing_tools::RunOptions options;
    options.environment = {{"XDG_CONFIG_HOME", home.string()}};
    options.whileRunning = [&](pid_t pid, const fs::path& out) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (slurp(out).find("mapped COM3") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        whileRunning = slurp(file());
        if (c.signal) ::kill(pid, c.signal);
    };
    std::vector<std::string> args{"--map", "3", "--quiet"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const auto run = testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, args, options);

    const auto line = run.out.substr(run.out.find("line: ") + 6, run.out.find('\n') - 6);
    EXPECT_EQ(platform::findSetting(whileRunning, "Ports", "COM3"), line) << run.out;
    EXPECT_EQ(platform::withSetting(whileRunning, "Ports", "COM3", "/dev/ttyUSB0"), before);
    if (c.signal)
        EXPECT_EQ(run.signal, c.signal) << run.err;
    else
        EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(slurp(file()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorEnd,
                         ::testing::Values(EndCase{"normal_end", {"--seconds", "1"}, 0},
                                           EndCase{"sigterm", {}, SIGTERM}, EndCase{"ctrl_c", {}, SIGINT}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

class SimulatorArguments : public MappingFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(SimulatorArguments, ABadPortNumberIsRefusedAndNothingMapped) {
    writeSettings("[Ports]\n");
    testing_tools::RunOptions options;
    options.environment = {{"XDG_CONFIG_HOME", home.string()}};
    const auto run =
        testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", GetParam(), "--seconds", "1"}, options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(slurp(file()), "[Ports]\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorArguments, ::testing::Values("0", "256", "3x", "03", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string p = info.param;
                             return p.empty() ? std::string("empty") : "text_" + p;
                         });

} // namespace
