#include "deadline_timer.h"

namespace corelib {

using std::chrono::milliseconds;

DeadlineTimer::DeadlineTimer(NativeWindows& native, std::function<void()> onTick)
    : native_(native), onTick_(std::move(onTick)), wake_(native.createWakeTimer([this] { fire(); })) {}

void DeadlineTimer::setInterval(std::int32_t ms) {
    schedule_.setInterval(native_.now(), milliseconds{ms > 0 ? ms : 0});
    arm();
}

void DeadlineTimer::arm() {
    if (!schedule_.running()) {
        wake_->cancel();
        return;
    }
    const auto now = native_.now();
    if (schedule_.dueTicks(now) > 0) {
        wake_->wakeAfter(milliseconds{0}); // behind whatever is queued, so a late timer starves nothing
        return;
    }
    // Rounded up: a wake-up before the deadline would only cost an extra re-arm.
    wake_->wakeAfter(std::chrono::ceil<milliseconds>(schedule_.nextDeadline() - now));
}

void DeadlineTimer::fire() {
    if (schedule_.dueTicks(native_.now()) > 0) {
        schedule_.tickDelivered();
        onTick_(); // may change or stop the interval; the owner defers destroying us meanwhile
    }
    arm();
}

} // namespace corelib
