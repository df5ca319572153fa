// The simulator's `--map N`: COM<N> opens its pseudo-terminal while it runs and the settings
// file stays byte for byte as it was, however the simulator ends; a console killed while
// sending leaves the simulator's line free for the next one.
#include "config_home.h"
#include "run_program.h"

#include "platform/child_process.h"
#include "platform/linux/serial_devices.h"
#include "platform/linux/temporary_ports.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using testing_tools::slurp;
using Clock = std::chrono::steady_clock;

const std::string userSettings = "; mine\n[Ports]\nCOM3=/dev/ttyUSB0\nCOM4=/dev/ttyUSB1\n\n[Keys]\nF1=x\n";

// Waits until `text` holds `wanted`, reading more with `more`; false after ten seconds.
bool waitFor(const std::function<std::string()>& more, std::string& text, const std::string& wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (text.find(wanted) == std::string::npos && Clock::now() < deadline) {
        text += more();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return text.find(wanted) != std::string::npos;
}

// The device after "line: " in the simulator's output.
std::string lineOf(const std::string& out) {
    const auto at = out.find("line: ");
    if (at == std::string::npos) return {};
    return out.substr(at + 6, out.find('\n', at) - at - 6);
}

// Runs simulators with the test's own settings and runtime directories, which the test process
// itself also uses to see what a port opens.
class Simulator : public testing_tools::ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // SIGQUIT would leave a core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        ConfigHome::TearDown();
    }
    testing_tools::RunOptions options() const {
        testing_tools::RunOptions o;
        o.environment = environment();
        return o;
    }
    static std::string opens(unsigned port) {
        const auto device = platform::resolvePort(port);
        return device ? device->path : "error: " + device.error();
    }
};

enum class When { atOnce, mapped };

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    When when;
    int signal;              // sent at `when`; 0: none
    bool outputToClosedPipe; // standard output is a pipe whose reader leaves once COM3 is mapped
    int endsBy;              // the signal it dies of; 0: it exits with 0
    bool entryStays;         // SIGKILL gives no chance to remove the entry: it stays, counting for nothing
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SimulatorEnd : public Simulator, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SimulatorEnd, LeavesTheSettingsFileAsItWas) {
    const auto& c = GetParam();
    writeSettings(userSettings);
    std::string out, whileMapped;
    int pipeEnds[2] = {-1, -1};
    auto o = options();
    if (c.outputToClosedPipe) {
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        o.standardOutput = pipeEnds[1];
    }
    o.whileRunning = [&](pid_t pid, const fs::path& outFile) {
        if (c.when == When::atOnce) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(pid, c.signal);
            return;
        }
        const auto more = [&]() -> std::string {
            if (!c.outputToClosedPipe) {
                const auto all = slurp(outFile);
                return all.substr(std::min(all.size(), out.size()));
            }
            std::array<char, 512> buffer;
            pollfd p{pipeEnds[0], POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) return {};
            const auto n = ::read(pipeEnds[0], buffer.data(), buffer.size());
            return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
        };
        if (!waitFor(more, out, "mapped COM3")) return;
        whileMapped = opens(3);
        if (c.outputToClosedPipe) {
            // As `| head` does: the reader goes, and the next frame the simulator prints is its last.
            ::close(pipeEnds[0]);
            const int console = ::open(lineOf(out).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            const std::uint8_t frame[9] = {0, 0, 0x2D, 0x07, 0x3F, 0x0F, 0, 0xAB, 0xCD};
            // Until the line goes with the simulator.
            for (int i = 0; i < 250 && ::write(console, frame, sizeof frame) == sizeof frame; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(console);
        }
        if (c.signal) ::kill(pid, c.signal);
    };
    const auto run = testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, c.args, o);
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    if (c.when == When::atOnce && pipeEnds[0] >= 0) ::close(pipeEnds[0]);

    if (c.when == When::mapped) {
        if (!c.outputToClosedPipe) out = run.out;
        ASSERT_NE(lineOf(out), "") << out << run.err;
        EXPECT_EQ(whileMapped, lineOf(out)) << "COM3 did not open the simulator's line while it ran";
    }
    if (c.endsBy)
        EXPECT_EQ(run.signal, c.endsBy) << run.err;
    else
        EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(slurp(file()), userSettings);
    EXPECT_EQ(opens(3), "/dev/ttyUSB0") << "COM3 is the user's own again once the simulator is gone";
    if (c.when == When::mapped) {
        EXPECT_EQ(fs::exists(platform::temporaryPortDirectory() / "COM3"), c.entryStays);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatorEnd,
    ::testing::Values(
        EndCase{"normal_end", {"--map", "3", "--quiet", "--seconds", "1"}, When::mapped, 0, false, 0, false},
        EndCase{"sigterm_at_once", {"--map", "3", "--quiet"}, When::atOnce, SIGTERM, false, SIGTERM, false},
        EndCase{"sigterm", {"--map", "3", "--quiet"}, When::mapped, SIGTERM, false, SIGTERM, false},
        EndCase{"ctrl_c", {"--map", "3", "--quiet"}, When::mapped, SIGINT, false, SIGINT, false},
        EndCase{"sigquit", {"--map", "3", "--quiet"}, When::mapped, SIGQUIT, false, SIGQUIT, false},
        EndCase{"sigkill", {"--map", "3", "--quiet"}, When::mapped, SIGKILL, false, SIGKILL, true},
        EndCase{"reader_of_its_output_gone", {"--map", "3"}, When::mapped, 0, true, SIGPIPE, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(Simulator, ASecondSimulatorOnTheSamePortIsRefused) {
    writeSettings(userSettings);
    auto o = options();
    testing_tools::ProgramRun second;
    std::string firstLine, stillMapped;
    o.whileRunning = [&](pid_t first, const fs::path& outFile) {
        std::string out;
        if (!waitFor([&] { return slurp(outFile).substr(out.size()); }, out, "mapped COM3")) return;
        firstLine = lineOf(out);
        second = testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", "3", "--seconds", "1"}, options());
        EXPECT_NE(second.err.find("already mapped to " + firstLine + " by process " + std::to_string(first)),
                  std::string::npos)
            << second.err;
        stillMapped = opens(3);
        ::kill(first, SIGTERM);
    };
    testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", "3", "--quiet"}, o);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(stillMapped, firstLine);
    EXPECT_EQ(slurp(file()), userSettings);
}

TEST_F(Simulator, MakesNoSettingsDirectory) {
    fs::remove_all(home / "Brevon");
    const auto run =
        testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", "3", "--seconds", "0.3"}, options());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(home / "Brevon"));
}

// A mapping whose entry cannot be removed at the end is a failure, not a success. Root may write
// anywhere, so as root the simulator runs as nobody.
TEST_F(Simulator, FailsWhenItCannotRemoveItsEntry) {
    auto o = options();
    o.unprivileged = ::geteuid() == 0;
    o.whileRunning = [&](pid_t, const fs::path& outFile) {
        std::string out;
        if (!waitFor([&] { return slurp(outFile).substr(out.size()); }, out, "mapped COM3")) return;
        fs::permissions(platform::temporaryPortDirectory(), fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto run = testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", "3", "--seconds", "0.5"}, o);
    fs::permissions(platform::temporaryPortDirectory(), fs::perms::owner_all);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("removing " + (platform::temporaryPortDirectory() / "COM3").string()), std::string::npos)
        << run.err;
}

// A console that dies while it sends leaves the terminal's exclusive flag set; the simulator,
// which keeps the line open, clears it, so the port is not "busy" for the next console. The
// flag does not hold against root, so when run as root the programs run as nobody.
TEST_F(Simulator, AKilledConsoleLeavesTheLineFree) {
    const bool asNobody = ::geteuid() == 0;
    auto o = options();
    o.unprivileged = asNobody;
    std::optional<int> busyWhileHeld, openedLater;
    o.whileRunning = [&](pid_t simulator, const fs::path& outFile) {
        std::string out;
        if (!waitFor([&] { return slurp(outFile).substr(out.size()); }, out, "line: /dev/")) return;
        const auto line = lineOf(out);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::optional<testing_platform::Child> console;
        console.emplace(
            [&] {
                const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY);
                if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) return 1;
                [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
                ::pause();
                return 0;
            },
            asNobody);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        const auto tryOpen = [&] {
            return testing_platform::runInChild(
                [&] {
                    const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY);
                    return fd < 0 ? errno : 0;
                },
                asNobody);
        };
        // While the console lives the line is its own.
        busyWhileHeld = tryOpen();
        console.reset(); // SIGKILL
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while ((openedLater = tryOpen()) != 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(simulator, SIGTERM);
    };
    testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--quiet"}, o);
    EXPECT_EQ(busyWhileHeld, EBUSY);
    EXPECT_EQ(openedLater, 0) << "the line stayed busy after the console was killed";
}

class SimulatorArguments : public Simulator, public ::testing::WithParamInterface<const char*> {};

TEST_P(SimulatorArguments, ABadPortNumberIsRefusedAndNothingMapped) {
    writeSettings("[Ports]\n");
    const auto run =
        testing_tools::runProgram(KORVANE_SCOREBOARD_PROGRAM, {"--map", GetParam(), "--seconds", "1"}, options());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(slurp(file()), "[Ports]\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorArguments, ::testing::Values("0", "256", "3x", "03", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string p = info.param;
                             return p.empty() ? std::string("empty") : "text_" + p;
                         });

} // namespace
