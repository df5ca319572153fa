// What a serial line whose far end never reads costs the UI thread: the console's transmission
// tick runs at 10 Hz through the real write path (application, DLL command, platform write) on a
// pseudo-terminal whose buffer was filled first and whose master is never read.
//
//   blocked-line-bench [SECONDS]     (default 10)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/embedded_program.h"
#include "app/routine_table.h"
#include "app/start_up.h"
#include "corelib/program_loader.h"
#include "platform/serial_write_counts.h"
#include "support/headless_runtime.h"
#include "support/pty_port.h"
#include "ui/window_ids.h"

namespace {

namespace m = ui::mainWindow;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
constexpr int portNumber = 9;

// Writes to the slave until the pty takes no more; returns the bytes it took. The kernel moves
// what was written on to the master's side a little later, which makes room again, so the line
// counts as full only once a pause has brought no new room. The descriptor stays open: a pty
// whose slave side is closed by everyone may drop what it holds.
long fillLine(int fd) {
    std::vector<char> junk(4096, 'x');
    long taken = 0;
    for (int quietRounds = 0; quietRounds < 3;) {
        long round = 0;
        for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}}) {
            for (;;) {
                const auto n = ::write(fd, junk.data(), chunk);
                if (n > 0) {
                    round += n;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                break;
            }
        }
        taken += round;
        quietRounds = round == 0 ? quietRounds + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return taken;
}

int usage(const char* why) {
    if (why) std::fprintf(stderr, "blocked-line-bench: %s\n", why);
    std::fprintf(why ? stderr : stdout,
                 "usage: blocked-line-bench [SECONDS]\n"
                 "Runs the console's transmission tick at 10 Hz for SECONDS (1 to 3600, default 10) on a\n"
                 "pseudo-terminal whose buffer is full and whose far end never reads, and prints what a\n"
                 "tick cost the calling thread and how many frames went out or were dropped.\n");
    return why ? 2 : 0;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    if (argc > 2) return usage("too many arguments");
    if (argc == 2) {
        const std::string_view arg = argv[1];
        if (arg == "--help" || arg == "-h") return usage(nullptr);
        const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), seconds);
        if (error != std::errc{} || end != arg.data() + arg.size() || seconds < 1 || seconds > 3600)
            return usage("SECONDS must be a whole number from 1 to 3600");
    }

    auto program = corelib::loadProgram(app::embeddedImage(), app::routineTable, nullptr);
    if (!program) {
        std::fprintf(stderr, "blocked-line-bench: the embedded image does not load: %s\n", program.error().c_str());
        return 1;
    }
    testing_support::PtyPort line{portNumber};
    const int filler = ::open(line.slavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const long filled = filler < 0 ? -1 : fillLine(filler);
    if (filled <= 0) {
        std::fprintf(stderr, "blocked-line-bench: cannot fill %s\n", line.slavePath().c_str());
        return 1;
    }

    testing_support::HeadlessRuntime rt{*program};
    rt.load(m::id);
    app::createPortObject();
    rt.setText(m::编辑框1, std::to_string(portNumber));
    rt.click(m::按钮5);

    std::vector<Clock::duration> costs;
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    for (auto next = start; next < until; next += std::chrono::milliseconds(100)) {
        std::this_thread::sleep_until(next);
        const auto before = Clock::now();
        if (!rt.tick(m::时钟3)) break; // transmission ended (the port failed)
        costs.push_back(Clock::now() - before);
    }
    const bool stillSending = rt.interval(m::时钟3) != 0;
    // Whatever reached the line beyond the filling; the master is read only now, before the
    // shut-down purges the line.
    const auto arrived = line.receive(static_cast<std::size_t>(filled) + 1'000'000, std::chrono::milliseconds(500));
    const long frameBytes = static_cast<long>(arrived.size()) - filled;
    app::shutDownRoutine();
    ::close(filler);

    if (costs.empty()) {
        std::fprintf(stderr, "blocked-line-bench: no tick ran\n");
        return 1;
    }
    Clock::duration total{}, longest{};
    for (const auto c : costs) {
        total += c;
        longest = std::max(longest, c);
    }
    const auto counts = platform::serialWriteCounts();
    std::printf("line filled with %ld bytes; %zu ticks in %d s; transmission %s\n", filled, costs.size(), seconds,
                stillSending ? "still on" : "ended");
    std::printf("tick cost: mean %.3f ms, longest %.3f ms\n", Ms(total).count() / static_cast<double>(costs.size()),
                Ms(longest).count());
    std::printf(
        "frames: %llu sent whole, %llu dropped (platform count); %ld bytes reached the line after the filling\n",
        static_cast<unsigned long long>(counts.whole), static_cast<unsigned long long>(counts.dropped), frameBytes);
    return 0;
}
