// The transmission button and timer together, on a pseudo-terminal mapped as COM3.
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/serial_functions.h"
#include "serial/dll_commands.h"
#include "serial/transmission_button.h"
#include "support/console_fixture.h"
#include "support/pty_port.h"
#include "support/case_names.h"

namespace {

using testing_support::ConsoleFixture;
using testing_support::PtyPort;
namespace m = ui::mainWindow;

// Starting a transmission means typing a port number into 编辑框1 and clicking 按钮5. idle() is the
// rest state: start caption, 时钟3 at interval 0, and a handle of 0 or -1.
class Transmission : public ConsoleFixture {
protected:
    bool idle() {
        return rt.text(m::按钮5) == serial::captionStart && rt.interval(m::时钟3) == 0 && port()->portHandle <= 0;
    }
    void start(const std::string& box) {
        rt.setText(m::编辑框1, box);
        rt.click(m::按钮5);
    }
    PtyPort line{3};
};

class UnusableBox : public Transmission, public ::testing::WithParamInterface<const char*> {};

// Even when open fails, the click sets 时钟3 to 100. The first tick then finds the port closed and
// returns to idle without writing, yet the frame text is still built.
TEST_P(UnusableBox, FailsSilentlyAndIsIdleAfterOneTick) {
    start(GetParam());
    EXPECT_EQ(rt.interval(m::时钟3), 100) << "the timer starts whatever open said";
    EXPECT_EQ(rt.text(m::按钮5), serial::captionStart);
    EXPECT_FALSE(port()->methods->isOpen(&port()));
    ASSERT_TRUE(rt.tick(m::时钟3));
    EXPECT_TRUE(idle());
    EXPECT_EQ(rt.text(m::标签1), "00 00 00 00 00 00 00 AB CD ") << "the frame text is still built";
    EXPECT_EQ(rt.dllCalls(serial::dll::writeFile), 0);
    EXPECT_TRUE(line.receive(9, std::chrono::milliseconds(50)).empty());
}

// Indexes keep the names apart: " 3", "3 " and "../3" all reduce to "3" through identifier.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableBox, ::testing::Values("", " 3", "COM3", "3 ", "03", "4", "../3"),
                         testing_support::indexedBy([](const char* text) {
                             return testing_support::identifier(text);
                         }));

// The click opens the port but leaves the caption alone. The first tick changes the caption and
// sends a 9-byte frame, and the second click purges once more, closes the handle and sets it back
// to 0.
TEST_F(Transmission, StartsOnTheFirstTickAndStopsOnThePress) {
    start("3");
    EXPECT_TRUE(port()->methods->isOpen(&port()));
    EXPECT_EQ(rt.text(m::按钮5), serial::captionStart) << "only the tick captions 停止";
    ASSERT_TRUE(rt.tick(m::时钟3));
    EXPECT_EQ(rt.text(m::按钮5), serial::captionStop);
    EXPECT_EQ(line.receive(9).size(), 9u);

    const int purges = rt.dllCalls(serial::dll::purgeComm);
    rt.click(m::按钮5);
    EXPECT_TRUE(idle());
    EXPECT_EQ(port()->portHandle, 0);
    EXPECT_EQ(rt.dllCalls(serial::dll::purgeComm), purges + 1);
    EXPECT_EQ(rt.dllCalls(serial::dll::closeHandle), 1);
}

// A click before any tick closes and reopens the port. That makes two CreateFile calls and one
// CloseHandle call, and the timer stays at 100.
TEST_F(Transmission, ASecondPressBeforeTheFirstTickReopens) {
    start("3");
    ASSERT_TRUE(port()->methods->isOpen(&port()));
    rt.click(m::按钮5);
    EXPECT_TRUE(port()->methods->isOpen(&port())) << "the port was closed and opened again";
    EXPECT_EQ(rt.dllCalls(serial::dll::createFile), 2);
    EXPECT_EQ(rt.dllCalls(serial::dll::closeHandle), 1);
    EXPECT_EQ(rt.interval(m::时钟3), 100);
    ASSERT_TRUE(rt.tick(m::时钟3));
    EXPECT_EQ(rt.text(m::按钮5), serial::captionStop);
}

// After the hang-up, the next tick ends the run. A further tick returns false because the timer is
// back at interval 0.
TEST_F(Transmission, AHangUpMidRunEndsTransmission) {
    start("3");
    ASSERT_TRUE(rt.tick(m::时钟3));
    ASSERT_EQ(rt.text(m::按钮5), serial::captionStop);
    line.hangUp();
    ASSERT_TRUE(rt.tick(m::时钟3));
    EXPECT_TRUE(idle());
    EXPECT_FALSE(rt.tick(m::时钟3));
}

// A child process opens COM3 first and reports 'y' or 'n' on the ready pipe. It then holds the
// port until the release pipe is closed, so the parent's open must fail with -1. Every failure
// path also closes the release pipe and reaps the child, so no child outlives the test.
TEST_F(Transmission, APortHeldByAnotherProcessDoesNotOpen) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        const auto handle = platform::CreateFileA("//./COM3", 0xC0000000u, 0, nullptr, 3, 0, 0);
        const char status = handle > 0 ? 'y' : 'n';
        (void)!write(ready[1], &status, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char status = 0;
    const auto got = read(ready[0], &status, 1);
    close(ready[0]);
    if (got != 1) {
        close(release[1]);
        waitpid(child, nullptr, 0);
        FAIL() << "the other process ended without taking the port";
    }
    if (status != 'y') {
        close(release[1]);
        waitpid(child, nullptr, 0);
        FAIL() << "the other process could not take the port";
    }

    start("3");
    EXPECT_FALSE(port()->methods->isOpen(&port()));
    EXPECT_EQ(port()->portHandle, -1);
    ASSERT_TRUE(rt.tick(m::时钟3));
    EXPECT_TRUE(idle());

    close(release[1]);
    waitpid(child, nullptr, 0);
}

TEST_F(Transmission, ShutDownClosesAnOpenPort) {
    // The port has been opened and the tick has run before shut-down is called.
    start("3");
    ASSERT_TRUE(rt.tick(m::时钟3));
    // Shut-down releases the port object (port() becomes null) and closes its handle once.
    // Reopening COM3 afterwards must therefore succeed.
    app::shutDownRoutine();
    EXPECT_EQ(port(), nullptr);
    EXPECT_EQ(rt.dllCalls(serial::dll::closeHandle), 1);
    // The port is free again.
    const auto handle = platform::CreateFileA("//./COM3", 0xC0000000u, 0, nullptr, 3, 0, 0);
    EXPECT_GT(handle, 0);
    platform::CloseHandle(handle);
}

} // namespace
