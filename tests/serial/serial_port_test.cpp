/*
 * Drives the serial port object's method table directly, on a pseudo-terminal opened as COM3, and
 * checks both its results and the platform calls it makes. The console fixture loads the main
 * window and creates the port object; port() gives the shared object pointer, which every method
 * takes by address. A handle of 0 means the object was never opened and -1 means a failed open;
 * both read as closed, and a closed object must answer without any platform call. The last test
 * swaps one DLL declaration for one with a different argument count, to show the runtime rejects
 * the call instead of making it.
 */
#include <chrono>
#include <cstring>

#include "platform/comm_structures.h"
#include "platform/linux/serial_functions.h"
#include "runtime/commands.h"
#include "serial/dll_commands.h"
#include "serial/serial_port.h"
#include "support/console_fixture.h"
#include "support/pty_port.h"

namespace {

using testing_support::ConsoleFixture;
using testing_support::PtyPort;
using testing_support::RuntimeErrorReported;

class SerialPortObject : public ConsoleFixture {
protected:
    bool open(const char* name, std::int32_t rate = 19200, std::int32_t dataBits = 8, std::int32_t stopBits = 0,
              std::int32_t parity = 0) {
        // The name is passed by address because the method takes a pointer to the text reference.
        // The defaults are the settings OpenConfiguresTheLine expects back.
        return port()->methods->open(&port(), &name, rate, dataBits, stopBits, parity);
    }
    int platformCalls() {
        // Sums the call counters of DLL command indexes 0 to 7, so any call to one of those raises
        // the total.
        int total = 0;
        for (std::uint32_t i = 0; i < 8; ++i) total += rt.dllCalls(i);
        return total;
    }
    platform::Dcb line() {
        platform::Dcb dcb{};
        // Reads the settings back from the platform rather than from the object, so the test sees
        // what actually reached the line.
        EXPECT_NE(platform::GetCommState(port()->portHandle, &dcb), 0);
        return dcb;
    }
    // Constructed with 3 so that opening "COM3" reaches this pseudo-terminal; the tests read and
    // write its other end.
    PtyPort pty{3};
};

TEST_F(SerialPortObject, ClosedObjectsMakeNoPlatformCall) {
    EXPECT_EQ(port()->portHandle, 0);
    EXPECT_FALSE(port()->methods->isOpen(&port()));
    EXPECT_EQ(port()->methods->close(&port()), 0);
    runtime::ByteSetRef none = nullptr;
    // On a fresh object with handle 0, read, write and readAtLeast return -1 and configure returns
    // 0, before any DLL call is made.
    EXPECT_EQ(port()->methods->write(&port(), &none), -1);
    EXPECT_EQ(port()->methods->read(&port(), &none), -1);
    EXPECT_EQ(port()->methods->readAtLeast(&port(), &none, 0, 1), -1);
    EXPECT_EQ(port()->methods->configure(&port(), 19200, 8, 0, 0), 0);
    EXPECT_EQ(platformCalls(), 0);
}

TEST_F(SerialPortObject, AFailedOpenLeavesMinusOneAndCountsAsClosed) {
    // "COM" carries no number, so the open fails. The handle becomes -1 rather than staying 0, and
    // closing a -1 handle makes no platform call either.
    EXPECT_FALSE(open("COM"));
    EXPECT_EQ(port()->portHandle, -1);
    EXPECT_FALSE(port()->methods->isOpen(&port()));
    const int calls = platformCalls();
    EXPECT_EQ(port()->methods->close(&port()), 0);
    EXPECT_EQ(platformCalls(), calls);
}

TEST_F(SerialPortObject, OpenConfiguresTheLine) {
    ASSERT_TRUE(open("COM3"));
    const auto dcb = line();
    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, 0);
    EXPECT_EQ(dcb.StopBits, 0);
}

TEST_F(SerialPortObject, ConfigureDefaultsRateAndDataBits) {
    ASSERT_TRUE(open("COM3"));
    // A rate of 0 falls back to 9600 and 0 data bits fall back to 8, while parity 2 and stop bits
    // 2 pass through unchanged.
    EXPECT_NE(port()->methods->configure(&port(), 0, 0, 2, 2), 0);
    const auto dcb = line();
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, 2);
    EXPECT_EQ(dcb.StopBits, 2);
}

TEST_F(SerialPortObject, RefusedSettingsLeaveThePortOpenAtItsOldRate) {
    ASSERT_TRUE(open("COM3", 4800));
    // The refused combination returns 0 but neither closes the port nor changes the rate already
    // set.
    EXPECT_EQ(port()->methods->configure(&port(), 19200, 8, 1, 0), 0) << "1.5 stop bits with 8 data bits";
    EXPECT_TRUE(port()->methods->isOpen(&port()));
    EXPECT_EQ(line().BaudRate, 4800u);
    // open ignores what configure says.
    EXPECT_TRUE(open("COM3", 19200, 8, 1, 0));
}

TEST_F(SerialPortObject, OpeningAgainClosesTheOldPortFirst) {
    ASSERT_TRUE(open("COM3"));
    // The second open purges and closes the first handle, once each, before opening again.
    ASSERT_TRUE(open("COM3"));
    EXPECT_EQ(rt.dllCalls(serial::dll::purgeComm), 1);
    EXPECT_EQ(rt.dllCalls(serial::dll::closeHandle), 1);
    EXPECT_TRUE(port()->methods->isOpen(&port()));
}

TEST_F(SerialPortObject, WritesReachTheLine) {
    ASSERT_TRUE(open("COM3"));
    auto bytes = runtime::command::toByteSet("\x01\x02\xAB");
    runtime::ByteSetRef set = bytes.get();
    EXPECT_EQ(port()->methods->write(&port(), &set), 3);
    EXPECT_EQ(pty.receive(3), (std::vector<std::uint8_t>{1, 2, 0xAB}));
}

// With a null buffer, read allocates its own block. Only 3 bytes are waiting, so the count is 3,
// and the caller owns the block and releases it.
TEST_F(SerialPortObject, ReadWithAnEmptyBufferAsksForAHundredBytes) {
    ASSERT_TRUE(open("COM3"));
    pty.send({7, 8, 9});
    runtime::ByteSetRef buffer = nullptr;
    EXPECT_EQ(port()->methods->read(&port(), &buffer), 3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->count, 3u);
    EXPECT_EQ(std::memcmp(runtime::byteSetData(buffer), "\x07\x08\x09", 3), 0);
    runtime::release(buffer);

    buffer = nullptr;
    // When nothing arrives, read returns 0 and leaves the buffer null rather than allocating an
    // empty set.
    EXPECT_EQ(port()->methods->read(&port(), &buffer), 0) << "nothing came within about 100 ms";
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(SerialPortObject, ReadAtLeastAppendsAndGivesUpOnASilentLine) {
    ASSERT_TRUE(open("COM3"));
    auto start = runtime::command::toByteSet("AB");
    // take() moves the block out of its owner because readAtLeast may replace it through the
    // pointer; the test releases whatever collected finally points to.
    runtime::ByteSetRef collected = start.take();
    pty.send({'c', 'd', 'e'});
    // The result 5 is the length of the whole set: the two bytes it started with plus the three
    // sent.
    EXPECT_EQ(port()->methods->readAtLeast(&port(), &collected, 10, 3), 5);
    EXPECT_EQ(std::memcmp(runtime::byteSetData(collected), "ABcde", 5), 0);

    const auto before = std::chrono::steady_clock::now();
    // Nothing is sent, so the length stays 5. The call must return well within 20 seconds and
    // leave the port open.
    EXPECT_EQ(port()->methods->readAtLeast(&port(), &collected, 10, 1), 5);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_LT(waited, std::chrono::seconds(20)) << "a silent line must not hold the program";
    EXPECT_TRUE(port()->methods->isOpen(&port()));
    runtime::release(collected);
}

TEST_F(SerialPortObject, AFailedReadOrWriteClosesThePort) {
    ASSERT_TRUE(open("COM3"));
    // After the far end hangs up, read fails with -1, allocates nothing, and the object reads as
    // closed.
    pty.hangUp();
    runtime::ByteSetRef buffer = nullptr;
    EXPECT_EQ(port()->methods->read(&port(), &buffer), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_FALSE(port()->methods->isOpen(&port()));
}

TEST_F(SerialPortObject, CopySharesTheHandle) {
    ASSERT_TRUE(open("COM3"));
    // The copy shares the handle and the method table. Only the copy is released here; the
    // original is left for the fixture's shut-down to close.
    serial::SerialPort* copy = port()->methods->copy(&port());
    EXPECT_EQ(copy->portHandle, port()->portHandle);
    EXPECT_EQ(copy->methods, port()->methods);
    runtime::release(copy);
}

// A declaration with the wrong argument count is caught instead of being run.
std::uint32_t createFileCalls = 0;
// Counts each call and returns 1; the test expects it never to run.
std::uint32_t countingCreateFile(const std::uintptr_t*) { return ++createFileCalls, 1; }
// Declared with an argument count of 6, which the runtime must find does not match the call open
// makes.
const platform::DllFunction misdeclared{"CreateFileA", 6, countingCreateFile};

TEST_F(SerialPortObject, AMismatchedDeclarationIsRuntimeErrorSix) {
    // The error arrives as a RuntimeErrorReported exception with code 6 and open's routine id, and
    // createFileCalls stays 0.
    rt.dllCommands().replace(serial::dll::createFile, &misdeclared);
    try {
        open("COM3");
        FAIL() << "no runtime error";
    } catch (const RuntimeErrorReported& e) {
        EXPECT_EQ(e.code, 6u);
        EXPECT_EQ(e.routine, serial::routineId::open);
    }
    EXPECT_EQ(createFileCalls, 0u);
}

} // namespace
