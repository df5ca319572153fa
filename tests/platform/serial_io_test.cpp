// Moving bytes through an open port: contents, time-outs, hang-ups and purging.
#include "platform/linux/serial_functions.h"
#include "platform/serial_write_counts.h"

#include "pty_port.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing_platform::allByteValues;
using testing_platform::Millis;
using testing_platform::OpenPtyPort;
using testing_platform::PtyPort;

// `ok` starts at -1, so a call that never stored a result cannot be mistaken for success or
// failure. `ms` is the time the call took on its thread.
struct CallResult {
    std::int32_t ok = -1;
    std::uint32_t count = 0;
    std::uint32_t error = 0;
    double ms = 0;
};

class PortIo : public OpenPtyPort {
protected:
    // Fails the test at once if the platform refuses the timeouts, so the timing checks never run
    // with the previous values.
    void setTimeouts(const CommTimeouts& t) { ASSERT_EQ(SetCommTimeouts(handle, &t), 1); }

    // Runs `call` on another thread and times it. A call still running after five seconds is a
    // hang: the test fails, and the handle and the master are closed to free the call.
    CallResult timed(std::function<std::int32_t(std::uint32_t*)> call) {
        // The lambda clears the last error and reads it back on its own thread, so `error` belongs
        // to this call even if the error value is kept per thread.
        auto result = std::async(std::launch::async, [call] {
            CallResult r;
            setLastError(0);
            const auto start = std::chrono::steady_clock::now();
            r.ok = call(&r.count);
            r.ms = Millis(std::chrono::steady_clock::now() - start).count();
            r.error = lastError();
            return r;
        });
        // Closing the handle and the master ends the stuck call, so `result.get()` returns instead
        // of blocking the whole test run.
        if (result.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "the call did not return";
            CloseHandle(handle);
            closeMaster();
        }
        return result.get();
    }
    CallResult read(std::vector<unsigned char>& into) {
        return timed([this, &into](std::uint32_t* n) {
            return ReadFile(handle, into.data(), static_cast<std::uint32_t>(into.size()), n, nullptr);
        });
    }
    CallResult write(const std::vector<unsigned char>& bytes) {
        return timed([this, &bytes](std::uint32_t* n) {
            return WriteFile(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()), n, nullptr);
        });
    }
    // Starts `call` on another thread and returns once it has had time to block in the platform.
    // On a loaded machine the thread may start late, so the wait counts from its start.
    std::future<CallResult> startBlocked(std::function<CallResult()> call) {
        // The flag is shared through a `shared_ptr` so that the thread can still set it safely if
        // this function has already returned.
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto future = std::async(std::launch::async, [call, started] {
            *started = true;
            return call();
        });
        while (!*started) std::this_thread::sleep_for(1ms);
        // The 100 ms sleep starts only once the thread is running, giving the call time to enter
        // its blocking wait before the caller hangs up or closes the handle.
        std::this_thread::sleep_for(100ms);
        return future;
    }
};

// The frame contains line-ending, NUL and flow-control byte values that a cooked terminal would
// translate or act on. The second pass sends every value from 0 to 255 once.
TEST_F(PortIo, WrittenBytesReachTheLineUnchanged) {
    // A scoreboard frame, then every byte value: nothing may be translated, added or dropped.
    for (const auto& bytes :
         {std::vector<unsigned char>{0x02, 0x31, 0x0A, 0x0D, 0x00, 0x11, 0x13, 0x03, 0x7F}, allByteValues()}) {
        const auto r = write(bytes);
        EXPECT_EQ(r.ok, 1);
        EXPECT_EQ(r.count, bytes.size());
        EXPECT_EQ(readMaster(bytes.size()), bytes);
    }
}

TEST_F(PortIo, ReadBytesArriveUnchanged) {
    const auto bytes = allByteValues();
    writeMaster(bytes);
    ASSERT_TRUE(waitForInput(256));
    std::vector<unsigned char> got(256);
    const auto r = read(got);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.count, 256u);
    EXPECT_EQ(got, bytes);
    pollfd p{master, POLLIN, 0};
    // Nothing may come back on the master within 50 ms, which shows that echo is off while the
    // port is open.
    EXPECT_EQ(::poll(&p, 1, 50), 0) << "the port echoed its input";
}

// `timeouts` is, in order: read interval, read total multiplier, read total constant, write total
// multiplier and write total constant, all in milliseconds.
struct ReadCase {
    const char* name;
    CommTimeouts timeouts;
    int buffered; // bytes waiting before the call
    std::uint32_t ask;
    std::uint32_t expected;
    double minMs; // generous bounds: the machine is shared and noisy
    double maxMs;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadTimeouts : public PortIo, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTimeouts, ReturnWhatCameWithinTheirBound) {
    const auto& c = GetParam();
    setTimeouts(c.timeouts);
    std::vector<unsigned char> sent(c.buffered);
    for (int i = 0; i < c.buffered; ++i) sent[i] = static_cast<unsigned char>('a' + i);
    if (c.buffered) {
        writeMaster(sent);
        ASSERT_TRUE(waitForInput(c.buffered));
    }
    std::vector<unsigned char> got(c.ask);
    const auto r = read(got);
    EXPECT_EQ(r.ok, 1) << "error " << r.error;
    EXPECT_EQ(r.count, c.expected);
    EXPECT_GE(r.ms, c.minMs);
    EXPECT_LT(r.ms, c.maxMs);
    got.resize(r.count);
    sent.resize(std::min<std::size_t>(sent.size(), r.count));
    // `sent` is cut to the number of bytes actually read, so only the bytes that arrived are
    // compared, in order.
    EXPECT_EQ(got, sent);
}

// `MAXDWORD` in the read interval field is a marker that selects a special mode, not a real wait
// time.
constexpr auto maxDword = MAXDWORD;
// For example, `multiplierTimesCount` asks for 50 bytes at 1 ms each, giving a 50 ms total with a
// 40 ms floor. In `intervalNotBeforeFirstByte` nothing arrives, so the 20 ms interval never starts
// and the 100 ms total ends the read, with a 90 ms floor. An interval of `MAXDWORD` with no total
// returns at once with whatever is buffered. `MAXDWORD` in both the interval and the multiplier
// returns as soon as any byte is there, or after the constant.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTimeouts,
    ::testing::Values(ReadCase{"multiplierTimesCount", {0, 1, 0, 0, 0}, 0, 50, 0, 40, 2000},
                      ReadCase{"constant", {0, 0, 50, 0, 0}, 0, 10, 0, 40, 2000},
                      ReadCase{"totalEndsPartialRead", {0, 0, 50, 0, 0}, 3, 10, 3, 40, 2000},
                      ReadCase{"fullCountEndsEarly", {0, 0, 4000, 0, 0}, 10, 10, 10, 0, 2000},
                      ReadCase{"intervalAfterFirstByte", {50, 0, 4000, 0, 0}, 3, 10, 3, 40, 2000},
                      ReadCase{"intervalNotBeforeFirstByte", {20, 0, 100, 0, 0}, 0, 10, 0, 90, 2000},
                      ReadCase{"immediateWithNothing", {maxDword, 0, 0, 0, 0}, 0, 10, 0, 0, 2000},
                      ReadCase{"immediateWithBuffered", {maxDword, 0, 0, 0, 0}, 5, 10, 5, 0, 2000},
                      ReadCase{"firstBytesWithNothing", {maxDword, maxDword, 50, 0, 0}, 0, 10, 0, 40, 2000},
                      ReadCase{"firstBytesWithBuffered", {maxDword, maxDword, 4000, 0, 0}, 5, 10, 5, 0, 2000},
                      ReadCase{"zeroCount", {0, 0, 0, 0, 0}, 0, 0, 0, 0, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// Four bytes are sent at 100 ms and four more at 200 ms, so every case waits at least 80 ms.
TEST_F(PortIo, ReadWaitsForLateBytes) {
    struct Case {
        const char* name;
        CommTimeouts timeouts;
        std::uint32_t expected; // of 4 + 4 bytes sent 100 ms apart
    };
    for (const auto& c : {Case{"all zero waits for the whole count", {0, 0, 0, 0, 0}, 8},
                          Case{"first-bytes mode returns the first piece", {maxDword, maxDword, 4000, 0, 0}, 4}}) {
        SCOPED_TRACE(c.name);
        setTimeouts(c.timeouts);
        std::thread sender([this] {
            std::this_thread::sleep_for(100ms);
            writeMaster({1, 2, 3, 4});
            std::this_thread::sleep_for(100ms);
            writeMaster({5, 6, 7, 8});
        });
        std::vector<unsigned char> got(8);
        const auto r = read(got);
        // Join is called after the read returns. In first-bytes mode the second piece arrives only
        // afterwards, and the purge below discards it so the next case starts with an empty queue.
        sender.join();
        EXPECT_EQ(r.ok, 1);
        EXPECT_EQ(r.count, c.expected);
        EXPECT_GE(r.ms, 80);
        EXPECT_LT(r.ms, 2000);
        ASSERT_EQ(PurgeComm(handle, PURGE_RXCLEAR), 1);
    }
}

// A write of 50 ms total that fills the pty still reports its full count once begun, and the
// platform keeps the rest pending. The next frame waits out its own 50 ms behind that rest,
// reports 0 and is dropped whole. The write counters show one write of each kind.
TEST_F(PortIo, ATimedOutWriteGoesOutWholeOrNotAtAll) {
    setTimeouts({0, 0, 0, 0, 50});
    const auto countsBefore = serialWriteCounts();
    // Nobody reads the master yet, so a write larger than the pty holds fills it and has to wait.
    std::vector<unsigned char> large(1 << 17);
    // Multiplying by 13 makes the bytes vary, so a reordered or missing piece shows up in the
    // comparison.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<unsigned char>(i * 13);
    const auto r = write(large);
    EXPECT_EQ(r.ok, 1) << "error " << r.error;
    EXPECT_EQ(r.count, large.size()) << "begun, so all of it is on its way";
    EXPECT_GE(r.ms, 40);
    EXPECT_LT(r.ms, 2000);

    const std::vector<unsigned char> frame{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto full = write(frame);
    EXPECT_EQ(full.ok, 1);
    EXPECT_EQ(full.count, 0u) << "the rest of the large write is still ahead of it";
    EXPECT_GE(full.ms, 40);
    EXPECT_LT(full.ms, 2000);
    const auto countsAfter = serialWriteCounts();
    EXPECT_EQ(countsAfter.whole - countsBefore.whole, 1u);
    EXPECT_EQ(countsAfter.dropped - countsBefore.dropped, 1u);

    // Now the far end reads; every later write first finishes the large one, then goes whole.
    std::vector<unsigned char> received;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Each loop pass writes one frame, then drains the master until a read returns no more bytes.
    // The 20-second deadline bounds a line that never finishes draining.
    while (received.size() < large.size() + 3 * frame.size() && std::chrono::steady_clock::now() < deadline) {
        write(frame);
        unsigned char piece[4096];
        ssize_t n;
        while ((n = ::read(master, piece, sizeof piece)) > 0) received.insert(received.end(), piece, piece + n);
    }
    ASSERT_GE(received.size(), large.size() + frame.size());
    EXPECT_TRUE(std::equal(large.begin(), large.end(), received.begin())) << "the large write arrives whole, first";
    const std::vector<unsigned char> after(received.begin() + static_cast<std::ptrdiff_t>(large.size()),
                                           received.end());
    // After the large write, the received bytes must split into whole frames only. A frame cut in
    // part by a timeout would break the remainder check.
    ASSERT_EQ(after.size() % frame.size(), 0u) << "only whole frames follow it";
    for (std::size_t at = 0; at < after.size(); at += frame.size())
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), after.begin() + static_cast<std::ptrdiff_t>(at)))
            << "frame at " << at;
}

// The 1 MiB write times out after 20 ms with its rest still pending. A transmit purge drops that
// rest, and reading the master until it stays quiet for two seconds clears what had already gone
// out.
TEST_F(PortIo, PurgingTheOutputDropsTheRestOfATimedOutWrite) {
    setTimeouts({0, 0, 0, 0, 20});
    const std::vector<unsigned char> large(1 << 20, 0x55);
    ASSERT_EQ(write(large).count, large.size());
    ASSERT_EQ(PurgeComm(handle, PURGE_TXCLEAR), 1);
    while (!readMaster(1 << 16).empty()) {
    }
    const std::vector<unsigned char> frame{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto r = write(frame);
    EXPECT_EQ(r.count, frame.size());
    // One byte more than the frame is asked for, so any leftover of the purged write would show up
    // as an extra byte.
    EXPECT_EQ(readMaster(frame.size() + 1), frame) << "nothing of the purged write comes before it";
}

// No timeouts are set, so the write blocks until it is whole. The drain thread reads the master
// for up to four seconds so that the write can finish.
TEST_F(PortIo, WriteWithoutTimeoutFinishesAsTheLineDrains) {
    std::vector<unsigned char> large(1 << 20);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> received;
    std::thread drain([&] {
        const auto deadline = std::chrono::steady_clock::now() + 4s;
        while (received.size() < large.size() && std::chrono::steady_clock::now() < deadline) {
            const auto piece = readMaster(large.size() - received.size());
            received.insert(received.end(), piece.begin(), piece.end());
        }
    });
    const auto r = write(large);
    drain.join();
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.count, large.size());
    EXPECT_TRUE(received == large);
}

TEST_F(PortIo, HangUpFailsBlockedAndLaterCalls) {
    std::vector<unsigned char> got(8);
    auto blocked = startBlocked([&] { return read(got); });
    // Closing the master hangs up the slave, so a read blocked on it returns with a general
    // failure within the bound.
    closeMaster();
    const auto r = blocked.get();
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, ERROR_GEN_FAILURE);
    EXPECT_LT(r.ms, 2000);

    // The hang-up stays in force: later reads and writes fail the same way at once, without
    // waiting.
    const auto again = read(got);
    EXPECT_EQ(again.ok, 0);
    EXPECT_EQ(again.error, ERROR_GEN_FAILURE);
    EXPECT_LT(again.ms, 2000);
    const auto w = write({1, 2, 3});
    EXPECT_EQ(w.ok, 0);
    EXPECT_EQ(w.error, ERROR_GEN_FAILURE);
    EXPECT_LT(w.ms, 2000);
}

// A 1 MiB write fills the pty and blocks for room, and the hang-up must end it with a general
// failure.
TEST_F(PortIo, HangUpFailsAWriteWaitingForRoom) {
    const std::vector<unsigned char> large(1 << 20, 0xAA);
    auto blocked = startBlocked([&] { return write(large); });
    closeMaster();
    const auto r = blocked.get();
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, ERROR_GEN_FAILURE);
    EXPECT_LT(r.ms, 2000);
}

TEST_F(PortIo, ClosingTheHandleEndsABlockedRead) {
    std::vector<unsigned char> got(8);
    auto blocked = startBlocked([&] { return read(got); });
    ASSERT_EQ(CloseHandle(handle), 1);
    const auto r = blocked.get();
    EXPECT_EQ(r.ok, 0);
    // A read ended by closing its own handle fails as aborted, which differs from the failure a
    // hang-up gives.
    EXPECT_EQ(r.error, ERROR_OPERATION_ABORTED);
    EXPECT_LT(r.ms, 2000);
    // Reopening succeeds only if the close released the claim even while a read was blocked in it.
    EXPECT_GE(openPort(), 1) << "the closed handle still holds the port";
}

struct PurgeCase {
    std::uint32_t flags;
    bool inputKept;
};
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << "flags " << c.flags; }

class Purge : public PortIo, public ::testing::WithParamInterface<PurgeCase> {};

// Only the input side shows on a pty: its writes go straight to the master, with no output
// queue in between to clear.
TEST_P(Purge, DiscardsTheInputOnlyWhenAsked) {
    const auto& c = GetParam();
    writeMaster(std::vector<unsigned char>(20, 'i'));
    ASSERT_TRUE(waitForInput(20));

    // The input is known to be queued before the purge, so a count of 0 afterwards can only mean
    // the purge discarded it.
    ASSERT_EQ(PurgeComm(handle, c.flags), 1) << "error " << lastError();

    // A 50 ms total keeps the read from waiting forever when the purge emptied the queue.
    setTimeouts({0, 0, 50, 0, 0});
    std::vector<unsigned char> got(20);
    const auto r = read(got);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.count, c.inputKept ? 20u : 0u);
}

// Flags 0x0F and receive-clear discard the input, while transmit-clear, the two abort flags alone
// and no flags keep all 20 bytes.
INSTANTIATE_TEST_SUITE_P(Flags, Purge,
                         ::testing::Values(PurgeCase{0x0F, false}, PurgeCase{PURGE_RXCLEAR, false},
                                           PurgeCase{PURGE_TXCLEAR, true},
                                           PurgeCase{PURGE_RXABORT | PURGE_TXABORT, true}, PurgeCase{0, true}),
                         [](const auto& info) { return "flags" + std::to_string(info.param.flags); });

} // namespace
