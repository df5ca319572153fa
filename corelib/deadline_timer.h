// The timer control: ticks on a grid of absolute deadlines, and ticks owed after the loop was
// blocked are each delivered, one per loop pass, never merged. The toolkit only wakes it up; a
// repeating toolkit timer would drop or merge late ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "deadline_schedule.h"
#include "native_windows.h"

namespace corelib {

class DeadlineTimer {
public:
    DeadlineTimer(NativeWindows& native, std::function<void()> onTick);
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Milliseconds; zero or less stops. Any other value starts the ticks afresh from now, also
    // when it is the interval already running.
    void setInterval(std::int32_t milliseconds);
    std::int32_t interval() const { return static_cast<std::int32_t>(schedule_.interval().count()); }

private:
    void arm();
    void fire();

    NativeWindows& native_;
    DeadlineSchedule schedule_;
    std::function<void()> onTick_;
    std::unique_ptr<WakeTimer> wake_;
};

} // namespace corelib
