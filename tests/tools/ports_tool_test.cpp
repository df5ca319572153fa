// korvane-ports as a user runs it, against a private settings file and a pseudo-terminal.
#include "config_home.h"
#include "port_list.h"
#include "run_program.h"
#include "platform/child_process.h"
#include "platform/linux/pseudo_terminal.h"
#include "platform/linux/temporary_ports.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_tools::ProgramRun;
using testing_tools::RunOptions;
using testing_tools::runProgram;
using testing_tools::slurp;

// Each test gets a fresh pseudo-terminal whose slave path stands for a real serial device in the
// settings files it writes, and runs korvane-ports as a separate program with the environment
// inherited from ConfigHome.
class PortsTool : public testing_tools::ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        // A failed open stops SetUp with a fatal failure, and gtest then skips the test body, so
        // no test reaches an empty pty.
        auto opened = platform::PseudoTerminal::open();
        ASSERT_TRUE(opened) << opened.error();
        pty.emplace(std::move(*opened));
        // The slave descriptor and path are read once here; the tests use the descriptor to read
        // and change the line, and the path as the device a port maps to.
        slave = pty->slave();
        slavePath = pty->slavePath();
    }
    void TearDown() override {
        // The pseudo-terminal is closed before the base teardown runs, not later when the fixture
        // itself is destroyed.
        pty.reset();
        ConfigHome::TearDown();
    }
    // When unprivileged is true, runProgram switches the child to nobody only if the test runs as
    // root; otherwise the flag changes nothing.
    ProgramRun ports(const std::vector<std::string>& args, bool unprivileged = false) {
        RunOptions options;
        options.environment = environment();
        options.unprivileged = unprivileged;
        return runProgram(KORVANE_PORTS_PROGRAM, args, options);
    }
    // The STATE column of `port`'s line in a listing, or nothing when the port is not listed.
    static std::optional<std::string> stateOf(const std::string& listing, const std::string& port,
                                              const std::string& device) {
        // A listing line is read as whitespace-separated words: port, device, two more columns,
        // then everything left is the state, so a state with spaces such as "refused: not an
        // absolute device path" comes back whole.
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string name, dev, from, stable;
            words >> name >> dev >> from >> stable;
            // Only the first line whose first word is the port counts; a header or other ports'
            // lines are passed over.
            if (name != port) continue;
            // A wrong device column is a non-fatal failure, and the state is still returned so the
            // caller's own check also reports.
            EXPECT_EQ(dev, device) << line;
            std::string state;
            // std::ws drops the spaces before the state; a line with only four words gives an
            // empty state, not nullopt.
            std::getline(words >> std::ws, state);
            return state;
        }
        return std::nullopt;
    }

    std::optional<platform::PseudoTerminal> pty;
    int slave = -1;
    std::string slavePath;
};

TEST_F(PortsTool, ListTellsTheStateOfEachMappedDevice) {
    // Three kinds of entry: the pty (a usable line), a path under home that is never created
    // (missing), and a relative name (refused).
    writeSettings("; mine\n[Ports]\nCOM7=" + slavePath + "\nCOM8=" + (home / "unplugged").string() +
                  "\nCOM9=ttyUSB0\n");
    auto run = ports({"list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(stateOf(run.out, "COM7", slavePath), "ok") << run.out;
    EXPECT_EQ(stateOf(run.out, "COM8", (home / "unplugged").string()), "missing") << run.out;
    EXPECT_EQ(stateOf(run.out, "COM9", "ttyUSB0"), "refused: not an absolute device path") << run.out;
    // COM6 has no entry, so the device passed is never compared.
    EXPECT_EQ(stateOf(run.out, "COM6", ""), std::nullopt) << run.out;

    // Whoever holds the port's lock (the console does while it sends) makes it busy.
    const int holder = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // An exclusive, non-blocking flock on a separate descriptor of the same line is what the tool
    // must report as busy.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    run = ports({"list"});
    EXPECT_EQ(stateOf(run.out, "COM7", slavePath), "busy") << run.out;
    ::close(holder);
}

// A simulator's mapping comes before the file's entry while its owner lives, and is shown with it.
TEST_F(PortsTool, ListShowsATemporaryMappingWithItsOwner) {
    writeSettings("[Ports]\nCOM3=/dev/ttyUSB0\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::optional<testing_platform::Child> owner;
    // The child process owns the temporary mapping; it uses the fixture's runtime directory so the
    // tool, run with the same environment, finds it.
    owner.emplace([&] {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const auto mapping = platform::TemporaryPortMapping::create(3, slavePath);
        if (!mapping) return 1;
        // One byte through the pipe tells the test the mapping exists; pause keeps the owner alive
        // until it is killed.
        [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
        ::pause();
        return 0;
    });
    char byte = 0;
    // Blocks until the owner has written its byte, so the listing below never runs before the
    // mapping is made.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    auto run = ports({"list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(stateOf(run.out, "COM3", slavePath), "ok") << run.out;
    // The owner's pid is shown after "temporary:", which is how a user tells the simulator's
    // mapping from the file's.
    EXPECT_NE(run.out.find("temporary:" + std::to_string(owner->pid())), std::string::npos) << run.out;

    // Mapping the port in the file meanwhile says which one counts.
    run = ports({"map", "3", "/dev/ttyUSB1"});
    // The file entry is still written, and the tool's note says the temporary mapping wins while
    // its owner runs.
    EXPECT_NE(run.out.find("note: COM3 opens " + slavePath + " for as long as process " + std::to_string(owner->pid()) +
                           " runs"),
              std::string::npos)
        << run.out;

    // After the owner dies, its mapping no longer counts, even if its entry is left behind: COM3
    // falls back to the file's new device, which does not exist here.
    owner.reset(); // SIGKILL
    run = ports({"list"});
    EXPECT_EQ(stateOf(run.out, "COM3", "/dev/ttyUSB1"), "missing") << run.out;
    EXPECT_EQ(run.out.find("temporary"), std::string::npos) << run.out;
}

TEST_F(PortsTool, ListSaysWhyItIgnoresAnUntrustedStore) {
    writeSettings("[Ports]\nCOM3=" + slavePath + "\n");
    fs::create_directory(home / "elsewhere");
    // The runtime store is replaced by a symlink to another directory; the tool must name the
    // reason on standard error, still exit 0, and list the file's entries.
    fs::create_directory_symlink(home / "elsewhere", runtime / "korvane-timer");
    const auto run = ports({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("korvane-timer is a link"), std::string::npos) << run.err;
    EXPECT_EQ(stateOf(run.out, "COM3", slavePath), "ok") << run.out;
}

TEST_F(PortsTool, ListDoesNotDisturbTheLine) {
    writeSettings("[Ports]\nCOM7=" + slavePath + "\n");
    // The slave's local modes, control modes and output speed are compared before and after a
    // listing; listing must leave the line's settings untouched.
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_EQ(ports({"list"}).exitCode, 0);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(::cfgetospeed(&before), ::cfgetospeed(&after));
}

TEST_F(PortsTool, ListSaysWhenTheUserMayNotOpenTheDevice) {
    // Runs only as root, where the tool can be started as nobody against a device that nobody may
    // not open.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    writeSettings("[Ports]\nCOM7=" + slavePath + "\n");
    // Mode 0600 leaves only the owner, the root test process, able to open the slave.
    ASSERT_EQ(::fchmod(slave, 0600), 0);
    const auto run = ports({"list"}, true);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto state = stateOf(run.out, "COM7", slavePath);
    ASSERT_TRUE(state.has_value()) << run.out;
    EXPECT_TRUE(state->starts_with("no access (join group ")) << *state;
}

TEST_F(PortsTool, ListRefusesAnUnusableSettingsFile) {
    // The settings path is made a FIFO instead of a regular file; the tool must refuse it with
    // exit code 1 and a message naming a pipe.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    const auto run = ports({"list"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("pipe"), std::string::npos) << run.err;
}

TEST_F(PortsTool, MapAndUnmapChangeOnlyTheirEntry) {
    // A byte-order mark, CRLF line endings, a lowercase section name and a spaced lowercase key
    // all have to survive every edit below.
    const std::string rest = "\xEF\xBB\xBF; kept\r\n[Install]\r\nPath=/opt/k\r\n[ports]\r\ncom2 = /dev/ttyUSB1\r\n";
    writeSettings(rest);
    auto run = ports({"map", "3", slavePath});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("COM3 -> " + slavePath + " (ok)"), std::string::npos) << run.out;
    // The new entry goes at the end of the existing ports section, with the file's CRLF ending and
    // an uppercase COM name.
    EXPECT_EQ(slurp(file()), rest + "COM3=" + slavePath + "\r\n");

    run = ports({"map", "2", "/dev/ttyACM0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Remapping COM2 rewrites only the value and keeps the entry's original "com2 = " spelling and
    // its place.
    EXPECT_EQ(slurp(file()),
              "\xEF\xBB\xBF; kept\r\n[Install]\r\nPath=/opt/k\r\n[ports]\r\ncom2 = /dev/ttyACM0\r\nCOM3=" + slavePath +
                  "\r\n");

    run = ports({"unmap", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = ports({"unmap", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Unmapping removes both entries but leaves the section header and everything before it.
    EXPECT_EQ(slurp(file()), "\xEF\xBB\xBF; kept\r\n[Install]\r\nPath=/opt/k\r\n[ports]\r\n");
}

TEST_F(PortsTool, HelpIsAnswered) {
    const auto run = ports({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("korvane-ports map N DEVICE"), std::string::npos) << run.out;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};
// PrintTo makes gtest show a case by its name instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PortsToolRefusals : public PortsTool, public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal must give its exit code and message and leave the settings file byte for byte as
// it was.
TEST_P(PortsToolRefusals, LeaveTheFileAsItWas) {
    const auto& c = GetParam();
    const std::string before = "[Ports]\nCOM3=/dev/ttyUSB0\n";
    writeSettings(before);
    const auto run = ports(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(slurp(file()), before);
}

// Usage errors exit with 2: ports are plain decimal numbers from 1 to 255 with no leading zero,
// prefix or sign, and a device must be an absolute path with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortsToolRefusals,
    ::testing::Values(
        RefusalCase{"no_command", {}, 2, "a command is needed"},
        RefusalCase{"unknown_command", {"show"}, 2, "unknown command"},
        RefusalCase{"list_with_argument", {"list", "3"}, 2, "list takes no arguments"},
        RefusalCase{"port_zero", {"map", "0", "/dev/ttyS0"}, 2, "not a port number"},
        RefusalCase{"port_256", {"map", "256", "/dev/ttyS0"}, 2, "not a port number"},
        RefusalCase{"leading_zero", {"map", "03", "/dev/ttyS0"}, 2, "not a port number"},
        RefusalCase{"com_prefix", {"unmap", "COM3"}, 2, "not a port number"},
        RefusalCase{"negative", {"unmap", "-3"}, 2, "not a port number"},
        RefusalCase{"relative_device", {"map", "4", "ttyUSB0"}, 2, "not an absolute device path"},
        RefusalCase{"device_with_comment", {"map", "4", "/dev/ttyUSB0 ; board"}, 2, "not an absolute device path"},
        RefusalCase{"empty_device", {"map", "4", ""}, 2, "not an absolute device path"},
        RefusalCase{"map_without_device", {"map", "4"}, 2, "needs N and DEVICE"},
        RefusalCase{"unmap_extra", {"unmap", "3", "/dev/x"}, 2, "needs N"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(PortsTool, AFileThatIsNotTextIsNotWrittenOver) {
    // The explicit length keeps the NUL byte and the bytes after it, which a constructor reading a
    // C string would stop at.
    const std::string before("[Ports]\nCOM3=/dev/ttyUSB0\0junk", 30);
    writeSettings(before);
    const auto run = ports({"map", "3", "/dev/ttyACM0"});
    EXPECT_EQ(run.exitCode, 1);
    // A file holding a NUL byte is refused with exit code 1 and left exactly as it was.
    EXPECT_NE(run.err.find("not changed"), std::string::npos) << run.err;
    EXPECT_EQ(slurp(file()), before);
}

} // namespace

namespace {

TEST_F(PortsTool, ListGivesTheStableNameOfTheSameDevice) {
    // A by-id directory of its own: a link to the pty stands for a USB adapter's stable name.
    const auto byId = home / "by-id";
    // A private by-id directory stands in for the system's: a link to the pty plays a USB
    // adapter's stable name, and a link to /dev/null plays a device that is not a serial line.
    fs::create_directories(byId);
    fs::create_symlink(slavePath, byId / "usb-Maker_Adapter_0001-if00-port0");
    fs::create_symlink("/dev/null", byId / "usb-Other-if00-port0");
    // listPorts is called directly with the settings text and the private by-id directory, so no
    // program and no real system directory is involved.
    const auto rows = ports::listPorts(
        "[Ports]\nCOM7=" + slavePath + "\nCOM8=" + (byId / "usb-Other-if00-port0").string() + "\n", {}, byId.string());
    const auto com7 = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.port == 7; });
    ASSERT_NE(com7, rows.end());
    // The stable name reported is the by-id link that resolves to the same device as COM7's path.
    EXPECT_EQ(com7->stableName, (byId / "usb-Maker_Adapter_0001-if00-port0").string());
    EXPECT_EQ(com7->state, "ok");
    // formatRows must carry the stable name into the printed listing as well.
    EXPECT_NE(ports::formatRows(rows).find("usb-Maker_Adapter_0001-if00-port0"), std::string::npos);
    const auto com8 = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.port == 8; });
    ASSERT_NE(com8, rows.end());
    // Resolving to /dev/null, which is not a terminal, gives "not a serial port" rather than "ok".
    EXPECT_EQ(com8->state, "not a serial port");
}

} // namespace
