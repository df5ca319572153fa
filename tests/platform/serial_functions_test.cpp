// Opening, claiming and closing ports, and the handle checks every function makes.
#include "platform/linux/serial_functions.h"

#include "pty_port.h"

#include <sys/wait.h>
#include <termios.h>

#include <functional>

namespace {

using namespace platform;
using testing_platform::PtyPort;

// Uses the pty fixture unchanged. COM3 maps to the slave, and handles left open are closed at
// teardown.
class OpenPort : public PtyPort {};

// Each handle is closed before the next spelling is tried, because a second open of a port that is
// already open is refused.
TEST_F(OpenPort, BothSeparatorSpellingsOpenTheMappedDevice) {
    for (const char* path : {"//./COM3", "\\\\.\\COM3", "//./com3"}) {
        const auto h = openPort(path);
        ASSERT_GE(h, 1) << path << " error " << lastError();
        EXPECT_EQ(CloseHandle(h), 1) << path;
    }
}

TEST_F(OpenPort, EverythingElseFailsAsAMissingFile) {
    // Each of these would reach the pty if a name were taken loosely or used as a path.
    writeSettings("[Ports]\nCOM3=" + slavePath + "\nCOM5=relative/tty\nCOM6=" + (dir / "absent").string() +
                  "\nCOM7=" + (dir / "plain.txt").string() + "\n");
    std::ofstream(dir / "plain.txt") << "not a tty";
    std::filesystem::create_symlink(slavePath, dir / "COM3");
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_symlink(slavePath, dir / "sub" / "COM3x");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    // This copy shadows the descriptor member `slave`. It is the pty path given directly, which
    // must also fail because it is not a port name.
    const std::string slave = slavePath;
    for (const char* path :
         {"", "//./COM", "//./COM0", "//./COM03", "//./COM256", "//./ COM3", "//./COMCOM3", "//./COM3x", "//./COM3 ",
          "COM3", "./COM3", "sub/COM3x", "//./sub/COM3x", slave.c_str(), "//./COM5", "//./COM6", "//./COM7"}) {
        // The error is cleared before each call, so the check sees only the value that this open
        // set.
        setLastError(0);
        EXPECT_EQ(openPort(path), INVALID_HANDLE_VALUE) << path;
        EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND) << path;
    }
    setLastError(0);
    // A null path fails like a missing file, without a crash.
    EXPECT_EQ(CreateFileA(nullptr, 0, 0, nullptr, 3, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
    // Only non-fatal checks come after the directory change, so this line always runs and later
    // tests start in the original working directory.
    std::filesystem::current_path(cwd);
}

// The claim is on the port, not on the spelling of its name: both spellings are refused while the
// first handle lives, and the port opens again once it is closed.
TEST_F(OpenPort, SecondOpenIsRefusedUntilTheFirstCloses) {
    const auto first = openPort();
    ASSERT_GE(first, 1);
    setLastError(0);
    EXPECT_EQ(openPort(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(lastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(openPort("\\\\.\\COM3"), INVALID_HANDLE_VALUE);

    ASSERT_EQ(CloseHandle(first), 1);
    EXPECT_GE(openPort(), 1) << lastError();
}

// Checks the claim across processes. The forked child reports success as 0 or the error masked to
// seven bits, so the comparison against access denied holds only while that value fits in seven
// bits.
TEST_F(OpenPort, AnotherProcessIsRefusedWhileThePortIsOpen) {
    auto openInChild = [] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // `_exit` leaves the child without running the parent's exit-time handlers or flushing
            // its copy of the test framework's buffers.
            const auto h = CreateFileA("//./COM3", 0, 0, nullptr, 3, 0, 0);
            ::_exit(h >= 1 ? 0 : static_cast<int>(lastError() & 0x7F));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, which matches neither expected value.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto h = openPort();
    ASSERT_GE(h, 1);
    EXPECT_EQ(openInChild(), static_cast<int>(ERROR_ACCESS_DENIED));
    ASSERT_EQ(CloseHandle(h), 1);
    EXPECT_EQ(openInChild(), 0);
}

// A closed handle number keeps failing even after another port is opened.
TEST_F(OpenPort, ClosedHandlesStayDead) {
    const auto first = openPort();
    ASSERT_GE(first, 1);
    ASSERT_EQ(CloseHandle(first), 1);
    setLastError(0);
    EXPECT_EQ(CloseHandle(first), 0);
    EXPECT_EQ(lastError(), ERROR_INVALID_HANDLE);

    // A newer port must not answer to the old number.
    const auto second = openPort();
    ASSERT_GE(second, 1);
    // A new open gets a different number, so a stale `CloseHandle(first)` cannot close the new
    // port. `GetCommState` on `second` confirms that the stale close left it working.
    EXPECT_NE(second, first);
    EXPECT_EQ(CloseHandle(first), 0);
    Dcb dcb{};
    EXPECT_EQ(GetCommState(second, &dcb), 1);
}

// What a device's owner had set before the port was opened; a closed port leaves it so.
struct LineBefore {
    const char* name;
    speed_t speed;
    bool cooked; // canonical input with echo and output processing, as a login terminal has
    // When set, the rate is changed through `SetCommState` while the port is open, to show that
    // closing still restores the settings the device had before.
    bool setStateWhileOpen;
};

void PrintTo(const LineBefore& line, std::ostream* out) { *out << line.name; }

class LineSettingsOnClose : public OpenPort, public ::testing::WithParamInterface<LineBefore> {};

// Sets the slave up as a cooked terminal or a raw line at a given speed, opens and closes the
// port, and expects every saved termios field to come back as it was.
TEST_P(LineSettingsOnClose, AreThoseTheDeviceHadBefore) {
    const auto& p = GetParam();
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    if (p.cooked) {
        before.c_lflag |= ICANON | ECHO | ISIG;
        before.c_oflag |= OPOST | ONLCR;
        before.c_iflag |= ICRNL;
    } else {
        ::cfmakeraw(&before);
    }
    ::cfsetspeed(&before, p.speed);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
    // The settings are read back after `tcsetattr`, because the driver may keep only some of the
    // bits asked for, and the comparison must use what was really in force.
    ASSERT_EQ(::tcgetattr(slave, &before), 0);

    const auto h = openPort();
    ASSERT_GE(h, 1);
    termios open{};
    ASSERT_EQ(::tcgetattr(slave, &open), 0);
    // Opening switches the line to raw mode, with canonical input and echo both off.
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u) << "the port is raw while open";
    if (p.setStateWhileOpen) {
        Dcb dcb{};
        ASSERT_EQ(GetCommState(h, &dcb), 1);
        dcb.BaudRate = 19200;
        ASSERT_EQ(SetCommState(h, &dcb), 1);
    }
    ASSERT_EQ(CloseHandle(h), 1);
    // The handle is already closed, so it is removed from the list the fixture closes at teardown.
    opened.clear();

    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineSettingsOnClose,
                         ::testing::Values(LineBefore{"CookedTerminal", B9600, true, false},
                                           LineBefore{"CookedTerminalRateChanged", B9600, true, true},
                                           LineBefore{"RawFastLine", B115200, false, false},
                                           LineBefore{"RawFastLineRateChanged", B115200, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HandleCall {
    const char* name;
    std::function<std::int32_t(std::int32_t)> call;
};

// The structures are static so the capture-free lambdas can reach them and they outlive the
// returned list. `dcb` holds a plausible 9600-baud, 8-bit setting, so a refusal can only come from
// the handle.
std::vector<HandleCall> handleCalls() {
    static Dcb dcb = [] {
        Dcb d{};
        d.BaudRate = 9600;
        d.ByteSize = 8;
        return d;
    }();
    static CommTimeouts timeouts{};
    static unsigned char buffer[8];
    static std::uint32_t count;
    return {
        {"GetCommState", [](std::int32_t h) { return GetCommState(h, &dcb); }},
        {"SetCommState", [](std::int32_t h) { return SetCommState(h, &dcb); }},
        {"SetCommTimeouts", [](std::int32_t h) { return SetCommTimeouts(h, &timeouts); }},
        {"ReadFile", [](std::int32_t h) { return ReadFile(h, buffer, sizeof buffer, &count, nullptr); }},
        {"WriteFile", [](std::int32_t h) { return WriteFile(h, buffer, sizeof buffer, &count, nullptr); }},
        {"PurgeComm", [](std::int32_t h) { return PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR); }},
        {"CloseHandle", [](std::int32_t h) { return CloseHandle(h); }},
    };
}

// Every handle function is tried with 0, the standard descriptor numbers, -1, a closed handle and
// the largest `int32_t`, and each must fail with invalid handle.
TEST_F(OpenPort, UnknownHandlesFailEveryFunction) {
    const auto closed = openPort();
    ASSERT_GE(closed, 1);
    ASSERT_EQ(CloseHandle(closed), 1);
    // 0 and the standard descriptors must not reach a file descriptor of the same number.
    for (const std::int32_t h : {0, 1, 2, -1, closed, 0x7FFFFFFF}) {
        for (const auto& c : handleCalls()) {
            setLastError(0);
            EXPECT_EQ(c.call(h), 0) << c.name << " handle " << h;
            EXPECT_EQ(lastError(), ERROR_INVALID_HANDLE) << c.name << " handle " << h;
        }
    }
}

// A null count or buffer pointer, a null settings structure and a purge flag outside the accepted
// set must each fail with invalid parameter on a handle that is valid.
TEST_F(OpenPort, MissingOutPointersAreRefused) {
    const auto h = openPort();
    ASSERT_GE(h, 1);
    unsigned char buffer[4] = {1, 2, 3, 4};
    std::uint32_t count = 0;
    const std::vector<HandleCall> calls = {
        {"GetCommState", [](std::int32_t p) { return GetCommState(p, nullptr); }},
        {"SetCommState", [](std::int32_t p) { return SetCommState(p, nullptr); }},
        {"SetCommTimeouts", [](std::int32_t p) { return SetCommTimeouts(p, nullptr); }},
        {"ReadFile count", [&](std::int32_t p) { return ReadFile(p, buffer, 4, nullptr, nullptr); }},
        {"ReadFile buffer", [&](std::int32_t p) { return ReadFile(p, nullptr, 4, &count, nullptr); }},
        {"WriteFile count", [&](std::int32_t p) { return WriteFile(p, buffer, 4, nullptr, nullptr); }},
        {"WriteFile buffer", [&](std::int32_t p) { return WriteFile(p, nullptr, 4, &count, nullptr); }},
        {"PurgeComm flags", [](std::int32_t p) { return PurgeComm(p, 0x10); }},
    };
    for (const auto& c : calls) {
        setLastError(0);
        EXPECT_EQ(c.call(h), 0) << c.name;
        EXPECT_EQ(lastError(), ERROR_INVALID_PARAMETER) << c.name;
    }
    // Polling the master for 100 ms shows that no bytes went out, so a write with a null count
    // pointer is refused before anything is sent.
    pollfd p{master, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0) << "a refused write sent something";
}

} // namespace
