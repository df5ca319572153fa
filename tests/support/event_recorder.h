// Records every event a window system raises, for the window-system tests of each backend.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "corelib/window_system.h"

namespace corelib::testing_support {

struct EventRecorder {
    struct Step {
        std::uint32_t handler;
        std::int32_t step;
        friend bool operator==(const Step&, const Step&) = default;
    };

    std::vector<std::uint32_t> raised;
    std::vector<Step> steps;
    std::function<void(std::uint32_t)> onRaise; // runs after the event has been recorded

    EventSink sink() {
        return {[this](std::uint32_t handler) {
                    raised.push_back(handler);
                    if (onRaise) onRaise(handler);
                },
                [this](std::uint32_t handler, std::int32_t step) {
                    steps.push_back({handler, step});
                }};
    }
};

} // namespace corelib::testing_support
