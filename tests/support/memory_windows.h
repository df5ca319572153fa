// A toolkit held in memory for the window system's own tests: forms and controls are records a
// test reads and pokes as a user would, time moves only when the test moves it, and a loop runs
// what is due, then the next action the test has queued for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "corelib/native_windows.h"

namespace corelib::testing_support {

class MemoryWindows final : public NativeWindows {
public:
    struct Form {
        image::UnitRecord record;
        bool modal = false;
        bool shown = false;
        bool hidden = false;
        bool destroyed = false;
        int raised = 0;
        std::vector<NativeHandle> tabOrder;
    };
    struct Control {
        Form* form = nullptr;
        image::UnitRecord record;
        std::string text; // UTF-8
        bool enabled = true;
        std::string toolTip;
        NativeControlEvents events;
    };

    // --- NativeWindows ---
    void setEvents(NativeEvents events) override { events_ = std::move(events); }
    NativeHandle createForm(const image::UnitRecord& self, bool modal) override;
    NativeHandle createControl(NativeHandle form, const image::UnitRecord& record, NativeControlEvents events) override;
    void setTabOrder(NativeHandle form, std::span<const NativeHandle> controls) override;
    void show(NativeHandle form) override { formAt(form).shown = true; }
    void raise(NativeHandle form) override { ++formAt(form).raised; }
    void hide(NativeHandle form) override { formAt(form).hidden = true; }
    void destroy(NativeHandle form) override { formAt(form).destroyed = true; }
    std::string text(NativeHandle control) const override { return controlAt(control).text; }
    void setText(NativeHandle control, std::string_view utf8) override { controlAt(control).text = utf8; }
    bool stillShows(NativeHandle control, std::string_view utf8) const override { return controlAt(control).text == utf8; }
    bool enabled(NativeHandle control) const override { return controlAt(control).enabled; }
    void setToolTip(NativeHandle, NativeHandle control, std::string_view utf8) override {
        controlAt(control).toolTip = utf8;
    }
    DeadlineSchedule::TimePoint now() const override { return now_; }
    std::unique_ptr<WakeTimer> createWakeTimer(std::function<void()> onWake) override;
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void runLoop(std::function<bool()> ended) override;
    void wakeLoops() override { ++wakeCalls; }

    // --- the test's side ---
    static Form& formAt(NativeHandle form) { return *static_cast<Form*>(form); }
    static Control& controlAt(NativeHandle control) { return *static_cast<Control*>(control); }

    // As the user does it: a disabled control does nothing.
    void click(NativeHandle button);
    void step(NativeHandle spinner, std::int32_t step);
    void requestClose(NativeHandle form) { events_.closeRequested(form); }
    // A key on its way to a control of `form`; true when the control does not get it.
    bool key(NativeHandle form, const KeyRouter::Event& event, bool askOnly = false) {
        return events_.key(form, event, askOnly);
    }
    void deactivate() { events_.deactivated(); }

    void advance(std::chrono::milliseconds by) { now_ += by; }
    // One loop pass: the oldest posted task, else the earliest wake-up due. False: nothing was due.
    bool runOnePass();
    // Passes until nothing is due.
    void runDue() {
        while (runOnePass()) {}
    }
    // What a loop does, one action per pass once nothing else is due. A loop with nothing left
    // to do returns and counts as stalled (a test that never ends its loop).
    std::deque<std::function<void()>> script;
    int stalledLoops = 0;
    int loopDepth = 0;
    int wakeCalls = 0;

    std::list<Form> forms;
    std::list<Control> controls;

private:
    class Wake;
    struct Pending {
        Wake* wake;
        DeadlineSchedule::TimePoint due;
        std::uint64_t order; // arming order breaks ties
    };

    NativeEvents events_;
    DeadlineSchedule::TimePoint now_{std::chrono::hours{1}};
    std::deque<std::function<void()>> tasks_;
    std::vector<Pending> pending_;
    std::uint64_t armed_ = 0;
};

} // namespace corelib::testing_support
