/*
 * Collects timing figures per handler in a map keyed by code offset. It prints one line per
 * handler in ascending offset order, followed by the platform's serial write counts. wanted() only
 * checks the environment variable; record() counts whatever the caller passes.
 */
#include "handler_times.h"

#include <cstdlib>
#include <cstring>

#include "platform/serial_write_counts.h"

namespace corelib {

bool HandlerTimes::wanted() {
    const char* value = std::getenv("KORVANE_HANDLER_TIMES");
    // Only the exact text "1" enables timing, so values such as "true" or "01" do not.
    return value && std::strcmp(value, "1") == 0;
}

void HandlerTimes::record(std::uint32_t handler, std::chrono::steady_clock::duration took) {
    // The first record for an offset creates its zeroed entry.
    auto& f = figures_[handler];
    // The first call carries one-time costs (fonts, conversions, the port's first write).
    if (f.calls++ == 0)
        f.first = took;
    else if (took > f.longestAfterFirst)
        f.longestAfterFirst = took;
    // Total and longest still include the first call; only longestAfterFirst leaves it out.
    f.total += took;
    if (took > f.longest) f.longest = took;
}

void HandlerTimes::print(std::FILE* out) const {
    using Ms = std::chrono::duration<double, std::milli>;
    // Every entry has at least one call, because record() creates and counts it in one step, so
    // the mean never divides by zero.
    for (const auto& [handler, f] : figures_)
        std::fprintf(out,
                     "handler 0x%04X: %llu calls, mean %.3f ms, longest %.3f ms (first call %.3f ms, longest after it "
                     "%.3f ms)\n",
                     handler, static_cast<unsigned long long>(f.calls),
                     Ms(f.total).count() / static_cast<double>(f.calls), Ms(f.longest).count(), Ms(f.first).count(),
                     Ms(f.longestAfterFirst).count());
    // Beside the timings, since a tick that found the line full shows in both.
    const auto writes = platform::serialWriteCounts();
    std::fprintf(out, "serial writes: %llu whole, %llu dropped (no room on the line)\n",
                 static_cast<unsigned long long>(writes.whole), static_cast<unsigned long long>(writes.dropped));
}

} // namespace corelib
