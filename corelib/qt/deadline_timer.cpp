#include "deadline_timer.h"

namespace corelib {

using std::chrono::milliseconds;

DeadlineTimer::DeadlineTimer(std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void DeadlineTimer::setInterval(std::int32_t ms) {
    schedule_.setInterval(DeadlineSchedule::Clock::now(), milliseconds{ms > 0 ? ms : 0});
    arm();
}

void DeadlineTimer::arm() {
    if (!schedule_.running()) {
        timer_.stop();
        return;
    }
    const auto now = DeadlineSchedule::Clock::now();
    if (schedule_.dueTicks(now) > 0) {
        timer_.start(0); // next event-loop pass, after whatever is already queued
        return;
    }
    // Rounded up: a wake-up before the deadline would only cost an extra re-arm.
    const auto wait = std::chrono::ceil<milliseconds>(schedule_.nextDeadline() - now);
    timer_.start(static_cast<int>(wait.count()));
}

void DeadlineTimer::fire() {
    if (schedule_.dueTicks(DeadlineSchedule::Clock::now()) > 0) {
        schedule_.tickDelivered();
        onTick_(); // may change or stop the interval; the owner defers deleting us meanwhile
    }
    arm();
}

} // namespace corelib
