// Raises the events a control's layout record binds, and knows how deep inside the program's
// handlers the window system is: a window closed from a handler must outlive the handlers that
// are still running, with a dialog's nested loop perhaps on the stack between them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/window_layout.h"
#include "window_system.h"

namespace corelib {

class EventDispatch {
public:
    void setEvents(EventSink events) { events_ = std::move(events); }

    // Every binding of the kind's first event, in stored order; a binding counts even when its
    // handler sits at offset 0. A spinner's step goes with it.
    void raiseBound(const std::vector<image::Binding>& bindings);
    void raiseBound(const std::vector<image::Binding>& bindings, std::int32_t step);

    bool insideHandler() const { return depth_ > 0; }

    // Nothing reaches the program any more, for good.
    void halt() { halted_ = true; }

    // Runs each time the outermost handler has returned.
    void setOnOutermostReturn(std::function<void()> onReturn) { onOutermostReturn_ = std::move(onReturn); }

private:
    struct Enter {
        EventDispatch& dispatch;
        explicit Enter(EventDispatch& d) : dispatch(d) { ++dispatch.depth_; }
        ~Enter() {
            if (--dispatch.depth_ == 0 && dispatch.onOutermostReturn_) dispatch.onOutermostReturn_();
        }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;
    };

    EventSink events_;
    int depth_ = 0;
    bool halted_ = false;
    std::function<void()> onOutermostReturn_;
};

// Whether `typeId` is a kind that the toolkit shows (label, edit box, button, spinner).
bool isVisualKind(std::uint32_t typeId);

// What property `property` of a control of kind `typeId` holds, if it has one.
PropertyType propertyTypeOf(std::uint32_t typeId, std::uint32_t property);

} // namespace corelib
