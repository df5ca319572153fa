// A port that does not open leaves the window silent, so the port functions say on standard error
// which port, which device and why, in one line.
#include "platform/linux/serial_functions.h"

#include "child_process.h"
#include "pty_port.h"

#include <sys/file.h>

namespace {

using namespace platform;
using testing_platform::PtyPort;

// Fixture whose `reportFor` captures standard error around a single failed open. The fixture's
// setup maps COM3 to the pty slave, and cases rewrite the settings to point other ports elsewhere.
class OpenFailureReport : public PtyPort {
protected:
    // What opening `path` printed; the open itself must fail.
    std::string reportFor(const char* path) {
        ::testing::internal::CaptureStderr();
        // `openPort` keeps a handle for teardown only when it is above zero, so a failed open
        // leaves nothing behind to close.
        const auto h = openPort(path);
        const auto said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << path;
        // Counting newlines checks that the whole report is exactly one line, with nothing printed
        // before or after it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        return said;
    }
};

TEST_F(OpenFailureReport, MissingDevice) {
    // The path lies inside this test's private settings directory, which is fresh for each test,
    // so nothing exists there.
    const auto absent = (dir / "unplugged").string();
    writeSettings("[Ports]\nCOM4=" + absent + "\n");
    EXPECT_EQ(reportFor("//./COM4"), "cannot open COM4 (" + absent + "): missing\n");
    // The error code a caller sees agrees with the report's reason: a missing device fails as a
    // missing file.
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(OpenFailureReport, BusyDevice) {
    // The slave is opened and held under a non-blocking exclusive `flock`, so the port's own open
    // finds it taken and reports it as busy.
    const int holder = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(reportFor("//./COM3"), "cannot open COM3 (" + slavePath + "): busy\n");
    // A busy device fails with access denied, not with file not found.
    EXPECT_EQ(lastError(), ERROR_ACCESS_DENIED);
    ::close(holder);
}

// `/dev/null` exists and can be opened but is not a terminal, so the reason names the device's
// kind rather than its absence.
TEST_F(OpenFailureReport, NotASerialPort) {
    writeSettings("[Ports]\nCOM5=/dev/null\n");
    EXPECT_EQ(reportFor("//./COM5"), "cannot open COM5 (/dev/null): not a serial port\n");
}

// A value carrying a `;` comment is refused as a whole, so the report quotes the settings line
// instead of naming a device. Only the prefix is compared, because the rest of the explanation is
// not fixed here.
TEST_F(OpenFailureReport, RefusedEntry) {
    writeSettings("[Ports]\nCOM3=" + slavePath + " ; the scoreboard\n");
    const auto said = reportFor("//./COM3");
    EXPECT_TRUE(said.starts_with("cannot open COM3: [Ports] COM3=" + slavePath + " ; the scoreboard is not")) << said;
}

// A name with no number is quoted. Control bytes inside it are written as `\x` escapes with two
// upper-case hex digits, so the printed line holds only printable text.
TEST_F(OpenFailureReport, NotAPortNameIsShownSafely) {
    EXPECT_EQ(reportFor("//./COM"), "cannot open \"COM\": not a port name (COM1 to COM255)\n");
    EXPECT_EQ(reportFor("//./COM\x1b]0;x\x07"),
              "cannot open \"COM\\x1B]0;x\\x07\": not a port name (COM1 to COM255)\n");
}

// The slave is made owner-only, and the settings directory, its `Brevon` subdirectory and the file
// are opened to everyone, so the child can read the mapping and only the device itself refuses
// access.
TEST_F(OpenFailureReport, NoAccessNamesTheGroupToJoin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to open as another user";
    ASSERT_EQ(::fchmod(slave, 0600), 0);
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    std::filesystem::permissions(dir / "Brevon", std::filesystem::perms::all);
    std::filesystem::permissions(file(), std::filesystem::perms::all);
    // The child's standard error is pointed at this temporary file, because capturing in the
    // parent does not see what another process writes. The parent reads it back once the child has
    // ended.
    char report[] = "/tmp/korvane-report-XXXXXX";
    const int reportFd = ::mkstemp(report);
    ASSERT_GE(reportFd, 0);
    const auto code = testing_platform::runInChild(
        [&] {
            ::dup2(reportFd, 2);
            // The child exits with 0 only when the open failed and the error was access denied, so
            // `code` checks the error value while `said` checks the text.
            return CreateFileA("//./COM3", 0xC0000000u, 0, nullptr, 3, 0, 0) == INVALID_HANDLE_VALUE &&
                           lastError() == ERROR_ACCESS_DENIED
                       ? 0
                       : 1;
        },
        true);
    ::close(reportFd);
    std::ifstream in(report);
    std::string said;
    std::getline(in, said);
    ::unlink(report);
    EXPECT_EQ(code, 0);
    // The prefix stops at the group name, which depends on the system the test runs on.
    EXPECT_TRUE(said.starts_with("cannot open COM3 (" + slavePath + "): no access (join group ")) << said;
}

} // namespace
