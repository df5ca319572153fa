#include "tick_timer.h"

#include <chrono>

namespace corelib::win32 {

using std::chrono::milliseconds;

DeadlineSchedule::TimePoint performanceCounterNow() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so the product never overflows.
    const std::int64_t seconds = counter.QuadPart / frequency;
    const std::int64_t rest = counter.QuadPart % frequency;
    const auto since = std::chrono::seconds{seconds} + std::chrono::nanoseconds{rest * 1'000'000'000 / frequency};
    return DeadlineSchedule::TimePoint{std::chrono::duration_cast<DeadlineSchedule::Clock::duration>(since)};
}

TickTimer::TickTimer(HWND window, UINT_PTR id, UINT tickMessage, std::function<void()> onTick)
    : window_(window), id_(id), tickMessage_(tickMessage), onTick_(std::move(onTick)) {}

TickTimer::~TickTimer() { KillTimer(window_, id_); }

void TickTimer::setInterval(std::int32_t ms) {
    schedule_.setInterval(performanceCounterNow(), milliseconds{ms > 0 ? ms : 0});
    arm();
}

void TickTimer::arm() {
    KillTimer(window_, id_);
    if (!schedule_.running()) return;
    const auto now = performanceCounterNow();
    if (schedule_.dueTicks(now) > 0) {
        // Behind whatever is queued already, so a late timer cannot starve the rest.
        if (!postPending_) postPending_ = PostMessageW(window_, tickMessage_, id_, 0) != FALSE;
        return;
    }
    // Rounded up: a wake-up before the deadline would only cost an extra re-arm.
    const auto wait = std::chrono::ceil<milliseconds>(schedule_.nextDeadline() - now);
    SetTimer(window_, id_, static_cast<UINT>(wait.count() > 0 ? wait.count() : 1), nullptr);
}

void TickTimer::fire() {
    postPending_ = false;
    if (schedule_.dueTicks(performanceCounterNow()) > 0) {
        schedule_.tickDelivered();
        onTick_(); // may change or stop the interval; the owner defers destroying us meanwhile
    }
    arm();
}

} // namespace corelib::win32
