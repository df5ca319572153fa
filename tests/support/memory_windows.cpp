/*
 * An in-memory implementation of the native window interface. Forms and controls live in
 * std::list, so the raw pointer handed out as a handle stays valid as more are made, and
 * formAt/controlAt turn a handle back into its record by a plain cast. Wake timers never run on
 * their own: each armed wake-up is a pending entry with a due time and an arming number, and
 * runOnePass fires one only once advance has moved now_ past it. runLoop gives posted tasks first
 * turn, then due wake-ups, then the test's scripted actions, and stops as stalled when all three
 * are empty.
 */
#include "memory_windows.h"

#include <algorithm>
#include <variant>

#include "image/gbk_text.h"

namespace corelib::testing_support {
namespace {

// The text a record shows when built, as the toolkits take it from the record.
std::string initialText(const image::UnitRecord& record) {
    // The record's property variant picks the source field, converted from GBK to UTF-8 leniently;
    // any other kind of record starts with empty text.
    const auto& p = record.properties;
    if (const auto* label = std::get_if<image::LabelProperties>(&p)) return image::gbkToUtf8Lenient(label->text);
    if (const auto* t = std::get_if<image::TransparentLabelProperties>(&p)) return image::gbkToUtf8Lenient(t->caption);
    if (const auto* edit = std::get_if<image::EditBoxProperties>(&p)) return image::gbkToUtf8Lenient(edit->text);
    if (const auto* button = std::get_if<image::ButtonProperties>(&p)) return image::gbkToUtf8Lenient(button->caption);
    return {};
}

} // namespace

// A wake timer has at most one pending entry, because wakeAfter cancels first, and the
// destructor's cancel means pending_ never keeps the pointer of a destroyed timer.
class MemoryWindows::Wake final : public WakeTimer {
public:
    Wake(MemoryWindows& owner, std::function<void()> onWake) : owner_(owner), onWake_(std::move(onWake)) {}
    ~Wake() override { cancel(); }
    void wakeAfter(std::chrono::milliseconds delay) override {
        cancel();
        // The due time counts from the test clock, so a zero delay is due on the very next pass
        // without advance; armed_ goes up by one per arming and orders wake-ups that share a due
        // time.
        owner_.pending_.push_back({this, owner_.now_ + delay, owner_.armed_++});
    }
    void cancel() override {
        std::erase_if(owner_.pending_, [this](const Pending& p) { return p.wake == this; });
    }
    void fire() { onWake_(); }

private:
    MemoryWindows& owner_;
    std::function<void()> onWake_;
};

// The handle is the address of the list element, which later emplace_back calls do not move.
NativeHandle MemoryWindows::createForm(const image::UnitRecord& self, bool modal) {
    Form& made = forms.emplace_back();
    made.record = self;
    made.modal = modal;
    return &made;
}

// formAt only casts, so `form` must be a handle that createForm returned.
NativeHandle MemoryWindows::createControl(NativeHandle form, const image::UnitRecord& record,
                                          NativeControlEvents events) {
    Control& made = controls.emplace_back();
    made.form = &formAt(form);
    made.record = record;
    made.text = initialText(record);
    // A control starts enabled unless its record carries the disabled flag.
    made.enabled = (record.flags & image::unitFlag::disabled) == 0;
    made.events = std::move(events);
    return &made;
}

void MemoryWindows::setTabOrder(NativeHandle form, std::span<const NativeHandle> order) {
    formAt(form).tabOrder.assign(order.begin(), order.end());
}

std::unique_ptr<WakeTimer> MemoryWindows::createWakeTimer(std::function<void()> onWake) {
    return std::make_unique<Wake>(*this, std::move(onWake));
}

// As with a real user, nothing happens for a disabled control, a control on a hidden form, or one
// with no click handler.
void MemoryWindows::click(NativeHandle button) {
    Control& c = controlAt(button);
    if (c.enabled && !c.form->hidden && c.events.clicked) c.events.clicked();
}

void MemoryWindows::step(NativeHandle spinner, std::int32_t by) {
    Control& c = controlAt(spinner);
    if (c.enabled && !c.form->hidden && c.events.stepped) c.events.stepped(by);
}

// Posted tasks go first, oldest first; a wake-up is considered only when no task is waiting.
bool MemoryWindows::runOnePass() {
    if (!tasks_.empty()) {
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        return true;
    }
    // The earliest due time wins, and the lower arming number wins a tie: two wake-ups both due at
    // 10 ms and armed third and fifth fire third then fifth.
    const auto due = std::ranges::min_element(pending_, [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // With nothing pending, or the earliest one still in the future, the pass reports that nothing
    // ran; only advance can make it due.
    if (due == pending_.end() || due->due > now_) return false;
    Wake* wake = due->wake;
    // The entry goes before fire runs, since a handler that rearms its timer pushes into pending_,
    // which could invalidate `due` and would lose the new entry to a later erase.
    pending_.erase(due); // one-shot
    wake->fire();
    return true;
}

void MemoryWindows::runLoop(std::function<bool()> ended) {
    // loopDepth counts loops nested through tasks or actions that call runLoop themselves.
    ++loopDepth;
    while (!ended()) {
        if (runOnePass()) continue;
        // A scripted action runs only when no task or wake-up is due; with the script empty too,
        // the loop gives up and is counted in stalledLoops.
        if (script.empty()) {
            ++stalledLoops;
            break;
        }
        auto action = std::move(script.front());
        script.pop_front();
        action();
    }
    --loopDepth;
}

} // namespace corelib::testing_support
