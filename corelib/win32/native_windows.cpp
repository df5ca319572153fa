/*
 * Implements NativeWindows over Win32. One object owns a message-only window, the forms and their
 * controls, the wake-up timers and the posted tasks. Every window of its classes reaches that
 * object through the pointer stored at WM_NCCREATE. runLoop pumps messages through dispatch, which
 * offers keys to the key rules, then to dialog navigation, and only then translates and dispatches
 * them. handle turns timers, task posts, clicks, up-down steps, colours, erasing, closing and
 * activation into the callbacks given to setEvents and createControl. Forms and controls are found
 * by window handle in forms_ and controls_.
 */
#include "corelib/native_windows.h"

#include <windows.h>

#include <commctrl.h>

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "controls.h"
#include "form_window.h"
#include "key_events.h"
#include "text_codec.h"

namespace corelib {
namespace {

using win32::ControlLook;
using win32::FormWindow;

constexpr UINT wakeMessage = WM_APP + 1; // to the message window: the wake-up with this id is due
constexpr UINT taskMessage = WM_APP + 2; // to the message window: run the posted tasks

HWND handleOf(NativeHandle handle) { return static_cast<HWND>(handle); }

// Now, on the performance counter, as a point of the schedule's clock.
DeadlineSchedule::TimePoint performanceCounterNow() {
    // The frequency is read once, since the performance counter's frequency is fixed while the
    // system runs.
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
    // Example: with a 10 MHz counter at 25,000,003 ticks, that is 2 seconds plus 5,000,003 ticks,
    // and 5,000,003 × 1e9 / 1e7 gives 500,000,300 ns. Because the remainder stays below the
    // frequency, rest × 1e9 fits in 64 bits for frequencies up to about 9.2e9.
    const auto since = std::chrono::seconds{seconds} + std::chrono::nanoseconds{rest * 1'000'000'000 / frequency};
    return DeadlineSchedule::TimePoint{std::chrono::duration_cast<DeadlineSchedule::Clock::duration>(since)};
}

// Kept per control: its form, so the control can be dropped along with that form; how it paints;
// its callbacks; and the last text set, which stillShows compares against.
struct Control {
    HWND form = nullptr;
    ControlLook look;
    NativeControlEvents events;
    std::wstring shown; // the text last set
};

class Win32NativeWindows;
// Declared ahead because the constructor registers the window classes with it before its body
// appears.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Wakes through a window timer on the message window, or a posted message for "now"; known to
// the message window by its id while it lives.
class Win32WakeTimer final : public WakeTimer {
public:
    using Table = std::map<UINT_PTR, Win32WakeTimer*>;
    // The timer enters itself in the owner's table under its id, so a WM_TIMER or wake message
    // carrying that id reaches it. The destructor kills the timer and removes the entry.
    Win32WakeTimer(HWND messages, UINT_PTR id, Table& table, std::function<void()> onWake)
        : messages_(messages), id_(id), table_(table), onWake_(std::move(onWake)) {
        table_.emplace(id_, this);
    }
    ~Win32WakeTimer() override {
        KillTimer(messages_, id_);
        table_.erase(id_);
    }

    // Each call replaces the previous request. A positive delay becomes a window timer of that
    // many milliseconds, and zero or less becomes a posted wake message.
    void wakeAfter(std::chrono::milliseconds delay) override {
        KillTimer(messages_, id_);
        if (delay.count() > 0) {
            SetTimer(messages_, id_, static_cast<UINT>(delay.count()), nullptr);
            return;
        }
        // Behind whatever is queued already; one post stands for any number of asks.
        if (!postPending_) postPending_ = PostMessageW(messages_, wakeMessage, id_, 0) != FALSE;
    }
    void cancel() override { KillTimer(messages_, id_); }

    // Runs on a WM_TIMER or a posted wake message. postPending_ is cleared first so that onWake_
    // can ask for an immediate wake again. Killing the timer makes the repeating Win32 timer fire
    // only once.
    void wake() {
        postPending_ = false;
        KillTimer(messages_, id_); // one-shot
        onWake_();
    }

private:
    HWND messages_;
    UINT_PTR id_;
    // This is the owner's table, which must outlive the timer because the destructor erases from
    // it.
    Table& table_;
    std::function<void()> onWake_;
    bool postPending_ = false;
};

class Win32NativeWindows final : public NativeWindows {
public:
    Win32NativeWindows() {
        win32::registerWindowClasses(windowProcedure);
        // The creation data is this object, so the message window's messages reach handle.
        messages_ = win32::createMessageWindow(this);
    }
    ~Win32NativeWindows() override {
        // Clearing forms_ destroys each form's window through ~FormWindow while the message window
        // still exists.
        forms_.clear();
        if (messages_) DestroyWindow(messages_);
    }

    void setEvents(NativeEvents events) override { events_ = std::move(events); }

    NativeHandle createForm(const image::UnitRecord& self, bool modal) override {
        // Owned by the active window of ours, so it stays above it; every other window of ours is
        // disabled while it is up.
        HWND owner = nullptr;
        std::vector<HWND> disabled;
        // For a modal form, the owner is the active visible form, or else the first visible one in
        // handle order. Every enabled visible form is collected for disabling, which happens only
        // when show is called.
        if (modal)
            for (const auto& [handle, other] : forms_) {
                if (other->hidden) continue;
                if (!owner || handle == GetActiveWindow()) owner = handle;
                if (IsWindowEnabled(handle)) disabled.push_back(handle);
            }
        auto form = win32::createFormWindow(self, owner, this);
        if (!form) return nullptr;
        // The list stays with the new form so that hide can enable exactly those windows again.
        form->disabledByMe = std::move(disabled);
        HWND handle = form->handle;
        forms_.emplace(handle, std::move(form));
        return handle;
    }

    NativeHandle createControl(NativeHandle form, const image::UnitRecord& record, NativeControlEvents events) override {
        FormWindow& f = *forms_.at(handleOf(form));
        // Control ids count up per form from 100, each control taking the next.
        const win32::BuiltControl built = win32::createControlWindow(record, f.handle, f.nextControlId++, f.resources);
        if (!built.handle) return nullptr;
        // insert_or_assign replaces any stale entry left under a handle the system has reused.
        controls_.insert_or_assign(built.handle, Control{f.handle, built.look, std::move(events), {}});
        return built.handle;
    }

    // Win32 ties the Tab order to the stacking order: each goes below the ones before it.
    void setTabOrder(NativeHandle, std::span<const NativeHandle> controls) override {
        // For controls A, B, C: A goes to the bottom, then B below A, then C below B. From the top
        // the order is A, B, C, and Tab visits them in that order.
        for (NativeHandle control : controls)
            SetWindowPos(handleOf(control), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void show(NativeHandle form) override {
        ShowWindow(handleOf(form), SW_SHOWNORMAL);
        UpdateWindow(handleOf(form));
        // The other forms are disabled after this form is shown, so the new form is already up
        // when they stop taking input.
        for (HWND other : forms_.at(handleOf(form))->disabledByMe) EnableWindow(other, FALSE);
    }
    void raise(NativeHandle form) override { SetForegroundWindow(handleOf(form)); }
    void hide(NativeHandle form) override {
        FormWindow& f = *forms_.at(handleOf(form));
        // The owner first, so that activation returns to it and not to some other program.
        for (HWND other : std::exchange(f.disabledByMe, {})) EnableWindow(other, TRUE);
        ShowWindow(f.handle, SW_HIDE);
        // hidden stops a later modal form from choosing this one as its owner or from disabling
        // it.
        f.hidden = true;
    }
    void destroy(NativeHandle form) override {
        // The controls are erased first, so no click or colour message finds an entry for a child
        // that is being destroyed.
        std::erase_if(controls_, [&](const auto& entry) { return entry.second.form == handleOf(form); });
        auto doomed = forms_.extract(handleOf(form)); // out of the table while its window goes
    }

    std::string text(NativeHandle control) const override {
        // This is the window's current text, which differs from what setText stored once the user
        // has typed.
        return win32::utf8FromWide(win32::controlText(handleOf(control)));
    }
    void setText(NativeHandle control, std::string_view utf8) override {
        Control& c = controls_.at(handleOf(control));
        c.shown = win32::wideFromUtf8(utf8);
        win32::setControlText(handleOf(control), c.shown, c.look.transparent);
    }
    bool stillShows(NativeHandle control, std::string_view) const override {
        // The comparison is against the wide text last set, not against the argument, so any edit
        // since the last setText counts as a change.
        return win32::controlText(handleOf(control)) == controls_.at(handleOf(control)).shown;
    }
    bool enabled(NativeHandle control) const override { return IsWindowEnabled(handleOf(control)) != FALSE; }
    void setToolTip(NativeHandle form, NativeHandle control, std::string_view utf8) override {
        // An empty text removes the tip.
        win32::setKeyTip(*forms_.at(handleOf(form)), handleOf(control), win32::wideFromUtf8(utf8));
    }

    DeadlineSchedule::TimePoint now() const override { return performanceCounterNow(); }
    std::unique_ptr<WakeTimer> createWakeTimer(std::function<void()> onWake) override {
        // Ids are never reused, so a wake-up posted for a timer gone since finds nothing.
        return std::make_unique<Win32WakeTimer>(messages_, ++lastWakeId_, wakes_, std::move(onWake));
    }
    void post(std::function<void()> task) override {
        tasks_.push_back(std::move(task));
        // Only the first task queued since the last run posts a message. runTasks takes the whole
        // queue at once, so tasks posted while it runs post again and wait for the next message.
        if (tasks_.size() == 1) PostMessageW(messages_, taskMessage, 0, 0);
    }

    void runLoop(std::function<bool()> ended) override {
        // depth_ counts the nested loops. ended() is checked only between messages.
        ++depth_;
        MSG message;
        while (!ended()) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // WM_QUIT ends this loop. An inner loop posts it again so the outer loop also
                // ends, with the same exit code.
                if (depth_ > 1) PostQuitMessage(static_cast<int>(message.wParam)); // for the loop that owns it
                break;
            }
            // GetMessageW returns -1 on failure; the loop stops instead of spinning.
            if (got < 0) break;
            dispatch(message);
        }
        --depth_;
    }
    // A null message to the message window makes GetMessageW return, so every running loop checks
    // ended() again.
    void wakeLoops() override { PostMessageW(messages_, WM_NULL, 0, 0); }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void dispatch(MSG& message);
    void runTasks() {
        for (auto& task : std::exchange(tasks_, {})) task();
    }
    void wake(UINT_PTR id) {
        if (const auto it = wakes_.find(id); it != wakes_.end()) it->second->wake();
    }

    NativeEvents events_;
    HWND messages_ = nullptr;
    std::map<HWND, std::unique_ptr<FormWindow>> forms_;
    std::map<HWND, Control> controls_;
    Win32WakeTimer::Table wakes_;
    UINT_PTR lastWakeId_ = 0;
    std::deque<std::function<void()>> tasks_;
    int depth_ = 0;
};

// Keys first go to the key rules; then keyboard navigation (Tab between controls) to the form
// that holds the message's target.
void Win32NativeWindows::dispatch(MSG& message) {
    // GA_ROOT finds the top-level form of a control, so a key in any child reaches the rules
    // together with its form. Thread messages with no window give null.
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // A key the rules consume is neither navigated nor translated, so it types no character.
    if (const auto key = win32::keyEventOf(message); key && events_.key && events_.key(root, *key, false)) return;
    // IsDialogMessageW is used only for our forms. When it returns true it has already handled or
    // dispatched the message.
    if (forms_.contains(root) && IsDialogMessageW(root, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

LRESULT Win32NativeWindows::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For the message window, both a timer and a posted wake carry the timer id in wParam. An id
    // no longer in wakes_ is ignored.
    if (window == messages_) {
        switch (message) {
        case WM_TIMER:
        case wakeMessage: wake(wParam); return 0;
        case taskMessage: runTasks(); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
    }
    const auto open = forms_.find(window);
    switch (message) {
    case WM_COMMAND:
        // lParam is zero for menu and accelerator commands, which have no control.
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
            if (const auto control = controls_.find(reinterpret_cast<HWND>(lParam));
                control != controls_.end() && control->second.events.clicked)
                control->second.events.clicked();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != UDN_DELTAPOS) break;
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (const auto control = controls_.find(header->hwndFrom);
            control != controls_.end() && control->second.events.stepped && change->iDelta != 0)
            control->second.events.stepped(change->iDelta);
        return TRUE; // the position stays mid-range, so the next press steps again
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        const auto control = controls_.find(reinterpret_cast<HWND>(lParam));
        // Controls not in controls_, and windows that are not our forms, get the system face.
        return win32::controlColours(reinterpret_cast<HDC>(wParam),
                                     control != controls_.end() ? &control->second.look : nullptr,
                                     open != forms_.end() ? open->second.get() : nullptr);
    }
    case WM_ERASEBKGND:
        // Returning 1 tells the system that the background has been erased.
        if (open != forms_.end() && win32::eraseFace(*open->second, reinterpret_cast<HDC>(wParam))) return 1;
        break;
    case WM_CLOSE:
        // The window is not destroyed here; what happens on closing is left to the callback.
        if (events_.closeRequested) events_.closeRequested(window);
        return 0;
    case WM_ACTIVATEAPP:
        // wParam is zero when activation passes to another application, and only that case is
        // reported.
        if (!wParam && events_.deactivated) events_.deactivated();
        break;
    case WM_ACTIVATE:
        if (open != forms_.end() && win32::keepFocus(*open->second, wParam)) return 0;
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message to carry the creation data, so the owner is stored there.
    // Messages that come before it find no user data and get default handling.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Win32NativeWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return owner ? owner->handle(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::unique_ptr<NativeWindows> makeNativeWindows() { return std::make_unique<Win32NativeWindows>(); }

void showNativeErrorBox(std::string_view title, std::string_view text) {
    // With no owner, MB_TASKMODAL disables the thread's top-level windows while the box is up.
    MessageBoxW(nullptr, win32::wideFromUtf8(text).c_str(), win32::wideFromUtf8(title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

} // namespace corelib
