// The runtime library across its boundary: each scenario runs the probe program in a process of
// its own and looks at its exit code and output.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Runs the probe program through a shell with the scenario as its only argument, and collects what
// it prints along with how it ended.
Outcome runProbe(const std::string& scenario) {
    // The offscreen Qt platform lets the probe run without a display. 2>&1 sends standard error
    // into the same pipe. Only the probe path is single-quoted; the scenario names hold no spaces.
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(KORVANE_PROBE) + "' " + scenario + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, the outcome keeps exit code -1 and empty output, so the test
    // fails on the exit code.
    if (!pipe) return outcome;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) outcome.output += buffer.data();
    const int status = pclose(pipe);
    // A probe ended by a signal rather than by exit reports -1, and no scenario expects that.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct Scenario {
    const char* name;
    int exitCode;
    const char* mustSay; // a piece the output must hold
    // Whether the "shut-down ran" marker must appear; when it appears, it must appear only once.
    bool shutDownRuns;
};

class RuntimeLibrary : public ::testing::TestWithParam<Scenario> {};

TEST_P(RuntimeLibrary, EndsAsItShould) {
    const auto& s = GetParam();
    const auto outcome = runProbe(s.name);
    EXPECT_EQ(outcome.exitCode, s.exitCode) << outcome.output;
    EXPECT_NE(outcome.output.find(s.mustSay), std::string::npos) << outcome.output;
    const auto first = outcome.output.find("shut-down ran");
    EXPECT_EQ(first != std::string::npos, s.shutDownRuns) << outcome.output;
    if (first != std::string::npos) {
        // A second search starting just past the first match would find a second marker.
        EXPECT_EQ(outcome.output.find("shut-down ran", first + 1), std::string::npos) << "the shut-down ran twice";
    }
}

// An empty mustSay always passes, because finding an empty string returns position 0.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, RuntimeLibrary,
    ::testing::Values(Scenario{"exit-code", 7, "", true}, Scenario{"commands", 0, "toText=58 textToInt32=-12", true},
                      Scenario{"runtime-error", 1, "runtime error 1 in routine 0x401e6e0 at position 3", true},
                      Scenario{"misdeclared-dll", 1, "runtime error 6 in routine 0x402a13a at position 2", true},
                      Scenario{"no-window", 255, "no window 0x12345678", true},
                      Scenario{"bad-magic", 255, "not valid", false},
                      Scenario{"no-entry", 255, "entry routine (0x3c): code offset 0x20: no routine record", false},
                      Scenario{"bad-image", 255, "the program image is not valid", false},
                      Scenario{"unknown-dll", 255, "FormatDisk", false}, Scenario{"wrong-version", 0, "", false}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Parameter names may hold only letters, digits and underscores, so hyphens are dropped:
        // "bad-magic" becomes "badmagic".
        std::erase(name, '-');
        return name;
    });

} // namespace
