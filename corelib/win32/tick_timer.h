// The timer control on Win32: ticks on a grid of absolute deadlines read from the performance
// counter, woken by a one-shot window timer that is re-armed for the next deadline. A tick owed
// after the message loop was blocked is delivered, one per loop pass, never merged.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "corelib/deadline_schedule.h"

namespace corelib::win32 {

// Now, on the performance counter, as a point of the schedule's clock.
DeadlineSchedule::TimePoint performanceCounterNow();

class TickTimer {
public:
    // Wakes through WM_TIMER (or a posted `tickMessage` when a tick is owed already) to `window`
    // with `id`; the window's procedure hands both to fire().
    TickTimer(HWND window, UINT_PTR id, UINT tickMessage, std::function<void()> onTick);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Milliseconds; zero or less stops. Rewriting the running interval keeps its grid.
    void setInterval(std::int32_t milliseconds);
    std::int32_t interval() const { return static_cast<std::int32_t>(schedule_.interval().count()); }

    // Delivers one owed tick, if any, then arms the wake-up for the next.
    void fire();

private:
    void arm();

    HWND window_;
    UINT_PTR id_;
    UINT tickMessage_;
    DeadlineSchedule schedule_;
    std::function<void()> onTick_;
    bool postPending_ = false;
};

} // namespace corelib::win32
