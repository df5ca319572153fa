/*
 * Keeps two process-wide counters, bumped with relaxed atomics. The two are loaded one after the
 * other, so a snapshot taken during writes may pair counts from different moments.
 */
#include "platform/serial_write_counts.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<std::uint64_t> whole{0};
std::atomic<std::uint64_t> dropped{0};

} // namespace

SerialWriteCounts serialWriteCounts() {
    return {whole.load(std::memory_order_relaxed), dropped.load(std::memory_order_relaxed)};
}

void countSerialWrite(bool wentOut) { (wentOut ? whole : dropped).fetch_add(1, std::memory_order_relaxed); }

} // namespace platform
