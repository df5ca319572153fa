/*
 * Builds native forms and controls from window-layout records and keeps them in two maps, open
 * windows by window id and controls by (window id, unit id). Native clicks, spinner steps, timer
 * ticks and bound keys all end in the one EventDispatch. Closing a window takes it out of both
 * maps, stops its timers and hides it; the form is then destroyed at once or parked until no
 * handler is on the stack, with a posted disposal. A dialog's nested loop waits on a flag that
 * closeWindow sets, and runMessageLoop waits for the start window to close.
 */
#include "window_system.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "deadline_timer.h"
#include "event_dispatch.h"
#include "image/gbk_text.h"
#include "key_router.h"
#include "key_table.h"
#include "native_windows.h"

namespace corelib {
namespace {

using ControlKey = std::pair<std::uint32_t, std::uint32_t>; // window id, unit id

// One built unit of an open window, which is either a visual control with a native handle or a
// timer with a null handle; the other pointer stays null.
struct Control {
    std::uint32_t typeId = 0;
    NativeHandle handle = nullptr;
    DeadlineTimer* timer = nullptr;                        // owned by the open window
    const std::vector<image::Binding>* bindings = nullptr; // the record's, in the forms
    // The bytes last written and the text they were shown as: reading back an unchanged text
    // returns the written bytes exactly, even where they had no clean Unicode form.
    std::string writtenBytes;
    // The UTF-8 text passed to setText; read asks stillShows whether the control still displays it
    // before handing back writtenBytes.
    std::string shownText;
};

// A form and what its controls own, kept until it can be destroyed.
struct FormParts {
    // Null until build has created the form.
    NativeHandle form = nullptr;
    // Owns every timer of the window; each Control's timer pointer is valid only while these live.
    std::vector<std::unique_ptr<DeadlineTimer>> timers;
};

struct OpenWindow {
    // Lets nativeHandleFor return the form itself when asked for the window's own unit.
    std::uint32_t selfUnitId = 0;
    FormParts parts;
    bool* dialogDone = nullptr; // set while a dialog's loadDialog waits for it
};

} // namespace

struct WindowSystem::State {
    std::unique_ptr<NativeWindows> native; // first in, last out: everything below uses it
    std::span<const image::Window> forms;
    EventDispatch dispatch;
    // Ordered map: closeAll and the destructor repeatedly close begin() until it is empty.
    std::map<std::uint32_t, OpenWindow> windows;
    // Every entry of a window is erased when it closes, so reads and writes to a closed window's
    // controls find nothing.
    std::map<ControlKey, Control> controls;
    // Windows closed while a handler ran: the control that raised the event may still be inside
    // the toolkit's own code for it, and a dialog's nested loop may lie between.
    std::vector<FormParts> parked;
    // Keeps at most one disposal posted at a time.
    bool disposalPosted = false;
    // Set by the first successful loadStartWindow and never cleared; startWindowOpen drops to
    // false when that window closes and ends runMessageLoop's loop.
    std::optional<std::uint32_t> startWindow;
    bool startWindowOpen = false;
    KeyRouter keys;

    // A record with no units counts as absent, so build and self() are only reached for windows
    // that have at least one unit.
    const image::Window* findForm(std::uint32_t windowId) const {
        const auto it = std::ranges::find(forms, windowId, &image::Window::windowId);
        return it == forms.end() || it->units.empty() ? nullptr : &*it;
    }

    Control* findControl(std::uint32_t windowId, std::uint32_t unitId) {
        const auto it = controls.find({windowId, unitId});
        return it == controls.end() ? nullptr : &it->second;
    }

    // Linear scan; a null form never matches, even against a window whose form is null.
    std::optional<std::uint32_t> windowIdOf(NativeHandle form) const {
        for (const auto& [id, open] : windows)
            if (form && open.parts.form == form) return id;
        return std::nullopt;
    }

    // True while any loadDialog call is still waiting in its nested loop.
    bool dialogUp() const {
        return std::ranges::any_of(windows, [](const auto& entry) { return entry.second.dialogDone != nullptr; });
    }

    bool build(const image::Window& form, bool modal);
    void showKeys(std::uint32_t windowId);
    bool onKey(NativeHandle form, const KeyRouter::Event& key, bool askOnly);
    void closeWindow(std::uint32_t windowId, bool destroyNow);
    bool raiseIfOpen(std::uint32_t windowId);
    void release(FormParts& parts);
    void scheduleDisposal();
    void disposeParked();
};

// Fails only when the form itself cannot be created. A control the toolkit refuses is left out of
// the controls map and the tab order, so later reads and writes to it fail.
bool WindowSystem::State::build(const image::Window& form, bool modal) {
    const std::uint32_t windowId = form.windowId;
    NativeHandle handle = native->createForm(form.self(), modal);
    if (!handle) return false;
    OpenWindow open;
    open.selfUnitId = form.self().unitId;
    open.parts.form = handle;
    std::vector<std::pair<std::uint32_t, NativeHandle>> tabbed; // tab index, control

    // Unit records are taken from index 1; the loop never looks at index 0.
    for (std::size_t i = 1; i < form.units.size(); ++i) {
        const image::UnitRecord& record = form.units[i];
        Control control;
        control.typeId = record.typeId;
        control.bindings = &record.bindings;
        if (isVisualKind(record.typeId)) {
            NativeControlEvents events;
            if (record.typeId == image::typeId::button)
                events.clicked = [this, bindings = control.bindings] { dispatch.raiseBound(*bindings); };
            if (record.typeId == image::typeId::spinner)
                events.stepped = [this, bindings = control.bindings](std::int32_t step) {
                    dispatch.raiseBound(*bindings, step);
                };
            control.handle = native->createControl(handle, record, std::move(events));
            if (!control.handle) continue;
            tabbed.emplace_back(record.tabIndex, control.handle);
        } else if (record.typeId == image::typeId::timer) {
            auto timer = std::make_unique<DeadlineTimer>(
                *native, [this, bindings = control.bindings] { dispatch.raiseBound(*bindings); });
            const auto* p = std::get_if<image::TimerProperties>(&record.properties);
            // A timer record without timer properties starts with interval 0.
            timer->setInterval(p ? static_cast<std::int32_t>(p->interval) : 0);
            control.timer = timer.get();
            open.parts.timers.push_back(std::move(timer));
        } else {
            continue; // a kind this window system does not build
        }
        // A repeated unit id in one window keeps only the last record built.
        controls.insert_or_assign({windowId, record.unitId}, std::move(control));
    }

    // Tab order by stored tab index; ties keep stored order.
    std::ranges::stable_sort(tabbed, {}, &std::pair<std::uint32_t, NativeHandle>::first);
    std::vector<NativeHandle> order;
    for (const auto& entry : tabbed) order.push_back(entry.second);
    native->setTabOrder(handle, order);

    // The window must be in the map before showKeys, which looks it up and returns if it is
    // missing.
    windows.insert_or_assign(windowId, std::move(open));
    showKeys(windowId);
    native->show(handle);
    return true;
}

// Sets each button's tooltip from the key bindings naming its window and unit; a button with none
// gets an empty tooltip, which clears an old one.
void WindowSystem::State::showKeys(std::uint32_t windowId) {
    const auto open = windows.find(windowId);
    if (open == windows.end()) return;
    for (const auto& [id, control] : controls) {
        if (id.first != windowId || control.typeId != image::typeId::button || !control.handle) continue;
        std::vector<KeyChord> bound;
        for (const KeyBinding& binding : keys.bindings())
            if (binding.windowId == id.first && binding.unitId == id.second) bound.push_back(binding.key);
        native->setToolTip(open->second.parts.form, control.handle,
                           bound.empty() ? std::string() : "快捷键：" + keyListText(bound));
    }
}

// The window id and modal state come from this bookkeeping, not from the toolkit. With askOnly it
// only says whether the key is kept from the focused control. Otherwise true means the key was
// consumed, even when the bound button is missing or disabled and nothing is clicked.
bool WindowSystem::State::onKey(NativeHandle form, const KeyRouter::Event& key, bool askOnly) {
    KeyRouter::Event event = key;
    event.windowId = windowIdOf(form);
    event.modalWindowUp = dialogUp();
    if (askOnly) return keys.keepsFromControls(event);
    const KeyRouter::Decision decision = keys.decide(event);
    if (decision.verdict == KeyRouter::Verdict::pass) return false;
    if (decision.verdict == KeyRouter::Verdict::click)
        if (const Control* control = findControl(decision.windowId, decision.unitId);
            control && control->typeId == image::typeId::button && native->enabled(control->handle))
            dispatch.raiseBound(*control->bindings);
    return true;
}

bool WindowSystem::State::raiseIfOpen(std::uint32_t windowId) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return false;
    native->raise(it->second.parts.form);
    return true;
}

void WindowSystem::State::release(FormParts& parts) {
    // Timers are cleared first so none can fire into a form that is already gone.
    parts.timers.clear(); // before the form their wake-ups may belong to
    native->destroy(parts.form);
}

// The posted callback clears the flag before disposing, so a window parked during or after that
// run posts a new disposal.
void WindowSystem::State::scheduleDisposal() {
    if (disposalPosted) return;
    disposalPosted = true;
    native->post([this] {
        disposalPosted = false;
        disposeParked();
    });
}

void WindowSystem::State::disposeParked() {
    if (dispatch.insideHandler()) return; // the outermost handler's return schedules it again
    // parked is emptied before any release, so anything parked while releasing goes into a fresh
    // vector.
    for (FormParts& parts : std::exchange(parked, {})) release(parts);
}

void WindowSystem::State::closeWindow(std::uint32_t windowId, bool destroyNow) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return;
    // The entry is moved out and erased first, so a nested call for the same id, such as the
    // dialog recursion below, finds nothing and returns.
    OpenWindow open = std::move(it->second);
    windows.erase(it);
    std::erase_if(controls, [&](const auto& entry) { return entry.first.first == windowId; });
    // Stopped now, because a parked window's timers live until disposal and would otherwise keep
    // raising events.
    for (auto& timer : open.parts.timers) timer->setInterval(0);
    native->hide(open.parts.form);
    // Makes the waiting loadDialog's loop predicate true.
    if (open.dialogDone) *open.dialogDone = true;
    if (destroyNow) {
        release(open.parts);
    } else {
        parked.push_back(std::move(open.parts));
        scheduleDisposal();
    }
    // Closing the start window also closes every open dialog, each with the same destroyNow
    // choice.
    if (startWindow == windowId) {
        startWindowOpen = false;
        // The program's loop can only return once every dialog's nested loop above it has.
        std::vector<std::uint32_t> dialogs;
        for (const auto& [id, other] : windows)
            if (other.dialogDone) dialogs.push_back(id);
        for (const std::uint32_t id : dialogs) closeWindow(id, destroyNow);
    }
    // Lets every running loop re-check its predicate after the flags changed above.
    native->wakeLoops();
}

// Uses the build's own toolkit.
WindowSystem::WindowSystem(std::span<const image::Window> forms, EventSink events)
    : WindowSystem(forms, std::move(events), makeNativeWindows()) {}

WindowSystem::WindowSystem(std::span<const image::Window> forms, EventSink events,
                           std::unique_ptr<NativeWindows> native)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.native = std::move(native);
    s.forms = forms;
    s.dispatch.setEvents(std::move(events));
    // disposeParked does nothing inside a handler, so parked forms are rescheduled once the
    // outermost handler returns.
    s.dispatch.setOnOutermostReturn([&s] {
        if (!s.parked.empty()) s.scheduleDisposal();
    });
    s.native->setEvents({
        .closeRequested =
            [&s](NativeHandle form) {
                // A close request can arrive while a handler runs, so the form is parked, not
                // destroyed.
                if (const auto id = s.windowIdOf(form)) s.closeWindow(*id, false);
            },
        .key = [&s](NativeHandle form, const KeyRouter::Event& key, bool askOnly) { return s.onKey(form, key, askOnly); },
        // Keys released while another program has the keyboard never reach us.
        .deactivated = [&s] { s.keys.forgetHeldKeys(); },
    });
}

// Nothing runs handlers any more, so every window is destroyed at once; forms parked earlier are
// released after that.
WindowSystem::~WindowSystem() {
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, true);
    for (FormParts& parts : std::exchange(state_->parked, {})) state_->release(parts);
}

// Only the first successful call marks the start window; later calls just load or raise their
// window.
bool WindowSystem::loadStartWindow(std::uint32_t windowId) {
    if (!loadWindow(windowId)) return false;
    if (!state_->startWindow) {
        state_->startWindow = windowId;
        state_->startWindowOpen = true;
    }
    return true;
}

bool WindowSystem::loadWindow(std::uint32_t windowId) {
    const image::Window* form = state_->findForm(windowId);
    if (!form) return false;
    // An open window is raised and not rebuilt; building happens only when it is closed.
    return state_->raiseIfOpen(windowId) || state_->build(*form, false);
}

bool WindowSystem::loadDialog(std::uint32_t windowId) {
    const image::Window* form = state_->findForm(windowId);
    // A dialog that is already open is raised and the call returns false without waiting.
    if (!form || state_->raiseIfOpen(windowId) || !state_->build(*form, true)) return false;
    bool done = false;
    // at() cannot throw here, since build has just inserted the window.
    state_->windows.at(windowId).dialogDone = &done;
    // The loop ends when closeWindow sets done through dialogDone.
    state_->native->runLoop([&done] { return done; });
    // Only an application quitting every loop gets here with the dialog still open.
    if (const auto it = state_->windows.find(windowId); it != state_->windows.end() && it->second.dialogDone == &done)
        state_->closeWindow(windowId, false);
    return true;
}

void WindowSystem::destroyWindow(std::uint32_t windowId) { state_->closeWindow(windowId, false); }

std::optional<std::uint32_t> WindowSystem::ownUnitId(std::uint32_t windowId) const {
    const image::Window* form = state_->findForm(windowId);
    if (!form) return std::nullopt;
    return form->self().unitId;
}

void WindowSystem::runMessageLoop() {
    // Returns at once when no start window was ever loaded or when it has already closed.
    if (!state_->startWindowOpen) return;
    state_->native->runLoop([state = state_.get()] { return !state->startWindowOpen; });
    // Back outside every handler, so forms parked by the last closes can be released now.
    state_->disposeParked();
}

void WindowSystem::closeStartWindow() {
    // Deferred like a close request, since this may be called from a handler.
    if (state_->startWindow && state_->startWindowOpen) state_->closeWindow(*state_->startWindow, false);
}

void WindowSystem::closeAll() {
    // From inside an event handler the control that raised the event may still be on the stack.
    const bool destroyNow = !state_->dispatch.insideHandler();
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, destroyNow);
}

void WindowSystem::setKeyBindings(std::vector<KeyBinding> bindings) {
    state_->keys.setBindings(std::move(bindings));
    // Every open window's tooltips are redrawn for the new bindings.
    for (const auto& [id, open] : state_->windows) state_->showKeys(id);
}

// An unknown control gives none, the same as an unknown property.
PropertyType WindowSystem::typeOf(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property) const {
    const Control* control = state_->findControl(windowId, unitId);
    return control ? propertyTypeOf(control->typeId, property) : PropertyType::none;
}

std::optional<PropertyValue> WindowSystem::read(std::uint32_t windowId, std::uint32_t unitId,
                                                std::uint32_t property) const {
    const Control* control = state_->findControl(windowId, unitId);
    if (!control) return std::nullopt;
    switch (propertyTypeOf(control->typeId, property)) {
    // An integer property reads the timer's interval.
    case PropertyType::integer: return PropertyValue{control->timer->interval()};
    case PropertyType::text: {
        if (!control->handle) return std::nullopt;
        // After writing bytes B shown as text T, read returns B exactly while the control still
        // shows T; once the user edits it, the shown text is converted back leniently.
        if (!control->writtenBytes.empty() && state_->native->stillShows(control->handle, control->shownText))
            return PropertyValue{control->writtenBytes};
        return PropertyValue{image::utf8ToGbkLenient(state_->native->text(control->handle))};
    }
    case PropertyType::none: break;
    }
    return std::nullopt;
}

bool WindowSystem::write(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                         const PropertyValue& value) {
    Control* control = state_->findControl(windowId, unitId);
    if (!control) return false;
    switch (propertyTypeOf(control->typeId, property)) {
    case PropertyType::integer: {
        const auto* interval = std::get_if<std::int32_t>(&value);
        if (!interval) return false;
        control->timer->setInterval(*interval);
        return true;
    }
    case PropertyType::text: {
        const auto* bytes = std::get_if<std::string>(&value);
        if (!bytes || !control->handle) return false;
        // Bytes that are not GBK are shown as replacement marks rather than refused: the
        // program's write always lands, as it would on a native control.
        control->shownText = image::gbkToUtf8Lenient(*bytes);
        control->writtenBytes = *bytes;
        state_->native->setText(control->handle, control->shownText);
        return true;
    }
    case PropertyType::none: break;
    }
    return false;
}

void WindowSystem::halt() {
    state_->dispatch.halt();
    // Only open windows' timers need stopping; a parked window's timers were stopped when it
    // closed.
    for (auto& [id, open] : state_->windows)
        for (auto& timer : open.parts.timers) timer->setInterval(0);
}

void WindowSystem::showRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
    char message[96];
    // snprintf cuts the report to fit the 96-byte buffer.
    std::snprintf(message, sizeof message, "runtime error %u in routine 0x%x at position %u", code, routine, position);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    showNativeErrorBox("运行时错误", message);
}

NativeHandle WindowSystem::nativeHandleFor(std::uint32_t windowId, std::uint32_t unitId) const {
    if (const auto it = state_->windows.find(windowId); it != state_->windows.end() && it->second.selfUnitId == unitId)
        return it->second.parts.form;
    const Control* control = state_->findControl(windowId, unitId);
    return control ? control->handle : nullptr;
}

} // namespace corelib
