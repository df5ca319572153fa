// The runtime's window system: windows and controls built from decoded window-layout records,
// their properties, their timers and the message loop, over one toolkit's native windows
// (native_windows.h). It knows the layout's control kinds, never what the application does with
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "image/window_layout.h"
#include "key_binding.h"

namespace corelib {

class NativeWindows;
using NativeHandle = void*; // as native_windows.h has it

// A text property is GBK bytes; an integer property (a timer's interval) a signed 32-bit value.
using PropertyValue = std::variant<std::string, std::int32_t>;

enum class PropertyType { none, text, integer };

// Raises a control's bound event: the handler's code offset and, for spinners, the step.
struct EventSink {
    std::function<void(std::uint32_t handlerOffset)> plain;
    std::function<void(std::uint32_t handlerOffset, std::int32_t step)> stepped;
};

class WindowSystem {
public:
    // On the build's toolkit; on Qt, needs a QApplication to exist. `forms` must outlive the
    // window system.
    WindowSystem(std::span<const image::Window> forms, EventSink events);
    // On the toolkit given.
    WindowSystem(std::span<const image::Window> forms, EventSink events, std::unique_ptr<NativeWindows> native);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Builds the window with all its controls and shows it. The first window loaded this way is
    // the start window: the message loop ends when it closes. False when no such window exists.
    bool loadStartWindow(std::uint32_t windowId);

    // Builds the window and shows it beside the others; an open window is raised instead.
    // False when no such window exists.
    bool loadWindow(std::uint32_t windowId);

    // Builds the window and shows it application-modal, then runs a nested loop and returns
    // true once it has closed; the other windows' timers keep ticking meanwhile. False at once
    // when no such window exists, or when it is open already (it is then raised, not rebuilt).
    bool loadDialog(std::uint32_t windowId);

    // Closes the window, modal or not; safe from its own event handlers, since deletion waits
    // until they have returned. Nothing happens when it is not open.
    void destroyWindow(std::uint32_t windowId);

    // The unit id of the window's own record; empty when no such window exists.
    std::optional<std::uint32_t> ownUnitId(std::uint32_t windowId) const;

    // Runs until the start window has closed (at once if none is open). Closing the start window
    // closes any dialog open with it.
    void runMessageLoop();

    // Closes the start window as its close button does, so the message loop returns.
    void closeStartWindow();

    // Closes and destroys every window still open.
    void closeAll();

    // Replaces the keys that click buttons. A key works while a widget of its window receives
    // it and no window is modal, whichever control has the focus; no control of any window gets
    // a bound key, so an edit box does not type it and a focused button is not clicked by it.
    // One press clicks once however long it is held. Each bound button's tooltip names its keys.
    void setKeyBindings(std::vector<KeyBinding> bindings);

    PropertyType typeOf(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property) const;
    // Empty when the control or the property does not exist.
    std::optional<PropertyValue> read(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property) const;
    // False when the control or the property does not exist or the value's kind does not fit.
    bool write(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property, const PropertyValue& value);

    // Stops every timer and delivers no further event to the program, for good: what runs after
    // this (an error box's own loop, the shut-down) must not run the program's handlers.
    void halt();

    // Shows a runtime error report (standard error, and a modal box where a display exists). The
    // box runs a loop of its own: halt() first.
    static void showRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position);

    // For tests: the toolkit's object that stands for a window or a control, or null. Each
    // toolkit folder's native_handle.h gives it its own type.
    NativeHandle nativeHandleFor(std::uint32_t windowId, std::uint32_t unitId) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace corelib
