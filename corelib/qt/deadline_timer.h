// The timer control: ticks on a grid of absolute deadlines, and ticks owed after the event loop
// was blocked are each delivered, one per event-loop pass. Qt's repeating timer would drop them.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "corelib/deadline_schedule.h"

namespace corelib {

class DeadlineTimer : public QObject {
public:
    DeadlineTimer(std::function<void()> onTick, QObject* parent);

    // Milliseconds; zero or less stops. Any other value starts the ticks afresh from now, also
    // when it is the interval already running.
    void setInterval(std::int32_t milliseconds);
    std::int32_t interval() const { return static_cast<std::int32_t>(schedule_.interval().count()); }

private:
    void arm();
    void fire();

    DeadlineSchedule schedule_;
    QTimer timer_;
    std::function<void()> onTick_;
};

} // namespace corelib
