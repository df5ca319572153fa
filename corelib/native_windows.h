// What the window system needs of a toolkit: top-level forms and the controls in them, their
// texts, one-shot wake-ups, the message loop and the error box. Each toolkit folder implements it
// (corelib/qt/, corelib/win32/); everything the two have in common lives in window_system.cpp.
// Texts cross this interface as UTF-8.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "deadline_schedule.h"
#include "image/window_layout.h"
#include "key_router.h"

namespace corelib {

// The toolkit's own object for a form or a control (a widget, a window handle), opaque here.
using NativeHandle = void*;

// What a control raises: a button's click, a spinner's step (+1 up, -1 down).
struct NativeControlEvents {
    std::function<void()> clicked;
    std::function<void(std::int32_t step)> stepped;
};

// What the toolkit reports of the forms as a whole.
struct NativeEvents {
    // The user asked to close a form (its close button); the window system decides.
    std::function<void(NativeHandle form)> closeRequested;
    // A key press or release on its way to a control of `form` (null: a window that is not one of
    // ours), before the control sees it. `askOnly`: the toolkit only asks whether the key is kept
    // from the controls. True: the control must not get it.
    std::function<bool(NativeHandle form, const KeyRouter::Event& key, bool askOnly)> key;
    // The application lost the keyboard: key releases will not come.
    std::function<void()> deactivated;
};

// Calls its owner back once, some time after it was armed.
class WakeTimer {
public:
    virtual ~WakeTimer() = default;
    // Replaces any wake-up pending. Zero: on a later loop pass, behind what is queued already.
    virtual void wakeAfter(std::chrono::milliseconds delay) = 0;
    virtual void cancel() = 0;
};

class NativeWindows {
public:
    virtual ~NativeWindows() = default;

    virtual void setEvents(NativeEvents events) = 0;

    // A hidden form as its record says (caption, outer geometry, colour, flags). A modal one keeps
    // the user from every other form of ours until it is hidden. Null when the toolkit refused.
    virtual NativeHandle createForm(const image::UnitRecord& self, bool modal) = 0;
    // The control for a visual record, placed and flagged as stored; null for any other kind.
    // Records come in stored order: a later one lies above an earlier one.
    virtual NativeHandle createControl(NativeHandle form, const image::UnitRecord& record,
                                       NativeControlEvents events) = 0;
    // Tab walks the controls in this order.
    virtual void setTabOrder(NativeHandle form, std::span<const NativeHandle> controls) = 0;
    virtual void show(NativeHandle form) = 0;
    // Brings an open form to the front and gives it the keyboard.
    virtual void raise(NativeHandle form) = 0;
    // Hides a form for good; a modal one gives the other forms back to the user first.
    virtual void hide(NativeHandle form) = 0;
    // Destroys a hidden form with its controls. The caller makes sure no event of theirs is being
    // handled; the toolkit may still put it off until its own events have left it.
    virtual void destroy(NativeHandle form) = 0;

    // The text a control shows: a label's or edit box's text, a button's caption.
    virtual std::string text(NativeHandle control) const = 0;
    virtual void setText(NativeHandle control, std::string_view utf8) = 0;
    // Whether the control still shows `utf8`, the text last given to setText: cheaper than text(),
    // for the reads of every clock tick.
    virtual bool stillShows(NativeHandle control, std::string_view utf8) const = 0;
    virtual bool enabled(NativeHandle control) const = 0;
    // Empty: no tip.
    virtual void setToolTip(NativeHandle form, NativeHandle control, std::string_view utf8) = 0;

    // The clock timers' deadlines are read from.
    virtual DeadlineSchedule::TimePoint now() const = 0;
    virtual std::unique_ptr<WakeTimer> createWakeTimer(std::function<void()> onWake) = 0;
    // Runs `task` on a later loop pass.
    virtual void post(std::function<void()> task) = 0;

    // Runs the toolkit's loop, nested in any loop running already, until `ended` says so; it is
    // asked after each event and after wakeLoops(). Returns early when the application quits.
    virtual void runLoop(std::function<bool()> ended) = 0;
    virtual void wakeLoops() = 0;
};

// The build's toolkit.
std::unique_ptr<NativeWindows> makeNativeWindows();

// A modal error box where a display can show one; nothing otherwise. Runs a loop of its own.
void showNativeErrorBox(std::string_view title, std::string_view text);

} // namespace corelib
