// korvane-scoreboard --device on a pseudo-terminal standing in for the far end of a null-modem
// cable: the line gets the console's settings while it runs and its own back afterwards.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "support/pty_port.h"

namespace {

using namespace std::chrono_literals;

// Reads a line's current termios settings; O_NOCTTY keeps the test from taking the line as its
// controlling terminal, and O_NONBLOCK stops the open from waiting for a carrier.
termios settingsOf(const std::string& path) {
    termios line{};
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0) << path;
    // If the open fails, a zeroed termios comes back after a non-fatal failure, so later checks
    // fail instead of crashing.
    if (fd >= 0) {
        tcgetattr(fd, &line);
        ::close(fd);
    }
    return line;
}

struct ScoreboardRun {
    FILE* out;
    std::string firstLine;
    // The constructor blocks until the program prints its first line or ends; standard error is
    // merged, so that line may be an error message.
    explicit ScoreboardRun(const std::string& arguments) {
        // The child must not inherit the test's end of the line, or a hang-up never comes; and
        // it runs without a display whatever the test has.
        for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // The program runs through the shell with the display variables unset, so the --display
        // refusal below holds on any test machine.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                    std::string(KORVANE_SCOREBOARD) + " " + arguments + " 2>&1";
        out = ::popen(command.c_str(), "r");
        char line[256] = {};
        // firstLine keeps its newline and holds at most 255 characters.
        if (out && std::fgets(line, sizeof line, out)) firstLine = line;
    }
    // The rest of the output, and the exit code.
    std::pair<std::string, int> finish() {
        std::string rest;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) rest.append(buffer, n);
        const int status = ::pclose(out);
        return {rest, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
};

TEST(ScoreboardDevice, readsFramesAt19200With8N1AndRestoresTheLine) {
    testing_support::PtyPort port(3);
    // The cast binds the temporary termios to a const reference so its address can be passed.
    const speed_t before = cfgetispeed(&(const termios&)settingsOf(port.slavePath()));
    // Starting at another speed is what makes the 19200 check below prove the program set it.
    ASSERT_NE(before, B19200) << "the test line must start at another speed";

    ScoreboardRun run("--device " + port.slavePath() + " --seconds 1.5");
    // The "line: " line is printed once the line is configured, so the settings read next are the
    // program's.
    ASSERT_EQ(run.firstLine, "line: " + port.slavePath() + "\n");
    const termios during = settingsOf(port.slavePath());
    EXPECT_EQ(cfgetispeed(&during), B19200);
    EXPECT_EQ(cfgetospeed(&during), B19200);
    // 8 data bits, no parity, one stop bit, and neither RTS/CTS nor XON/XOFF flow control.
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0u);

    // Two 9-byte frames sent 100 ms apart must come out as the two readings below, in order,
    // before the frame count.
    port.send({0, 0, 0x2D, 0x07, 0x3F, 0x0F, 0, 0xAB, 0xCD});
    std::this_thread::sleep_for(100ms);
    port.send({0, 0, 0x0A, 0x01, 0x00, 0x18, 0, 0xAB, 0xCD});
    const auto [output, code] = run.finish();
    EXPECT_EQ(code, 0) << output;
    // rfind at position 0 checks that the output begins with this text.
    EXPECT_EQ(output.rfind("7:45.3 15.6\n1:10.0 24.0\nframes: 2 over ", 0), 0u) << output;
    // After the program exits, the line's input speed is back to what it was before.
    EXPECT_EQ(cfgetispeed(&(const termios&)settingsOf(port.slavePath())), before);
}

TEST(ScoreboardDevice, aLineThatGoesAwayEndsTheRunWithAMessage) {
    testing_support::PtyPort port(3);
    ScoreboardRun run("--device " + port.slavePath() + " --seconds 20");
    ASSERT_EQ(run.firstLine, "line: " + port.slavePath() + "\n");
    port.send({0, 0, 0x0A, 0x01, 0x00, 0x18, 0, 0xAB, 0xCD});
    std::this_thread::sleep_for(500ms); // read before the hang-up flushes it
    // The hang-up must end the run with exit code 1, a message prefixed with the program name and
    // line path, and the frame count still printed.
    port.hangUp();
    const auto [output, code] = run.finish();
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("1:10.0 24.0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("korvane-scoreboard: " + port.slavePath() + ": "), std::string::npos) << output;
    EXPECT_NE(output.find("frames: 1 over "), std::string::npos) << output;
}

struct RefusalCase {
    const char* name;
    const char* arguments;
    int code;
    const char* message;
};

class ScoreboardRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ScoreboardRefuses, withAMessageAndAnExitCode) {
    ScoreboardRun run(GetParam().arguments);
    const auto [rest, code] = run.finish();
    EXPECT_EQ(code, GetParam().code) << run.firstLine << rest;
    EXPECT_NE((run.firstLine + rest).find(GetParam().message), std::string::npos) << run.firstLine << rest;
}

// Help exits with 0, a bad argument with 2, and a device or display that cannot be used with 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreboardRefuses,
    ::testing::Values(RefusalCase{"help", "--help", 0, "Usage: korvane-scoreboard"},
                      RefusalCase{"unknownArgument", "--loud", 2, "unknown argument --loud"},
                      RefusalCase{"missingDevice", "--device /nonexistent/tty", 1, "/nonexistent/tty: No such file"},
                      RefusalCase{"notASerialLine", "--device /dev/null", 1, "/dev/null: not a serial line"},
                      RefusalCase{"displayWithoutOne", "--display --seconds 1", 1, "--display needs a display"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
