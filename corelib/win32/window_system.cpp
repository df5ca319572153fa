#include "corelib/window_system.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control_windows.h"
#include "corelib/event_dispatch.h"
#include "corelib/key_router.h"
#include "corelib/key_table.h"
#include "digit_font.h"
#include "key_messages.h"
#include "tick_timer.h"
#include "wide_text.h"

namespace corelib {
namespace {

using win32::BuiltControl;
using win32::ControlLook;
using win32::ControlResources;
using win32::TickTimer;

constexpr wchar_t formClass[] = L"KorvaneForm";
constexpr wchar_t messageClass[] = L"KorvaneRuntimeMessages";
constexpr UINT tickMessage = WM_APP + 1;    // to a form: the timer with this id owes a tick
constexpr UINT disposeMessage = WM_APP + 2; // to the message window: destroy parked windows
constexpr int firstControlId = 100;         // clear of IDOK and IDCANCEL, which dialog keys send

// A closed window waiting to be destroyed, with what its controls and timers used.
struct Parked {
    HWND handle = nullptr;
    std::vector<std::unique_ptr<TickTimer>> timers;
    std::unique_ptr<ControlResources> resources;
    HBRUSH background = nullptr;

    Parked() = default;
    Parked(Parked&& other) noexcept
        : handle(std::exchange(other.handle, nullptr)), timers(std::move(other.timers)),
          resources(std::move(other.resources)), background(std::exchange(other.background, nullptr)) {}
    Parked& operator=(Parked&&) = delete;
    ~Parked() {
        timers.clear(); // before the window their wake-ups go to
        if (handle) DestroyWindow(handle);
        if (background) DeleteObject(background);
    }
};

// A window closed from a handler is parked until the outermost handler has returned and the
// loop runs again: the control that raised the event may still be inside its own window
// procedure, and a dialog's nested loop may lie between.
struct Dispatcher : EventDispatch {
    std::vector<Parked> parked;
    HWND messageWindow = nullptr;

    Dispatcher() {
        setOnOutermostReturn([this] {
            if (!parked.empty() && messageWindow) PostMessageW(messageWindow, disposeMessage, 0, 0);
        });
    }
    void dispose(Parked window) {
        parked.push_back(std::move(window));
        if (messageWindow) PostMessageW(messageWindow, disposeMessage, 0, 0);
    }
    void disposeParked() {
        if (!insideHandler()) parked.clear();
    }
};

using ControlKey = std::pair<std::uint32_t, std::uint32_t>; // window id, unit id

struct Control {
    std::uint32_t typeId = 0;
    HWND handle = nullptr;
    TickTimer* timer = nullptr; // owned by the open window
    ControlLook look;
    const std::vector<image::Binding>* bindings = nullptr; // the record's, in the forms
    // The bytes last written and the text they were shown as: reading back an unchanged text
    // returns the written bytes exactly, even where they had no clean Unicode form.
    std::string writtenBytes;
    std::wstring shownText;
};

struct OpenWindow {
    std::uint32_t selfUnitId = 0;
    Parked window;                  // what closing hands to the dispatcher
    bool* dialogDone = nullptr;     // set while a dialog's loadDialog waits for it
    std::vector<HWND> disabledByMe; // the windows a dialog disabled, enabled again when it closes
    HWND lastFocus = nullptr;       // the control that had the focus when the window was left
    HWND keyTips = nullptr;         // the tooltips naming the buttons' keys; owned by the window
};

HFONT defaultFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            if (HFONT made = CreateFontIndirectW(&metrics.lfMessageFont)) return made;
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

// What a form's window procedure hands its messages to.
struct FormHandler {
    virtual LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~FormHandler() = default;
};

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK messageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void registerClasses() {
    static const bool done = [] {
        win32::initControlClasses();
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = formProcedure;
        form.hInstance = GetModuleHandleW(nullptr);
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); // the window face
        form.lpszClassName = formClass;
        RegisterClassExW(&form);
        WNDCLASSEXW messages{};
        messages.cbSize = sizeof messages;
        messages.lpfnWndProc = messageProcedure;
        messages.hInstance = GetModuleHandleW(nullptr);
        messages.lpszClassName = messageClass;
        RegisterClassExW(&messages);
        return true;
    }();
    (void)done;
}

// Whether the window is one of the runtime's forms.
bool isForm(HWND window) {
    wchar_t name[32] = {};
    return window && GetClassNameW(window, name, 32) && std::wstring_view(name) == formClass;
}

} // namespace

struct WindowSystem::State final : FormHandler {
    std::span<const image::Window> forms;
    std::shared_ptr<Dispatcher> dispatcher = std::make_shared<Dispatcher>();
    std::map<std::uint32_t, OpenWindow> windows;
    std::map<ControlKey, Control> controls;
    std::map<HWND, ControlKey> byHandle;
    std::optional<std::uint32_t> startWindow;
    bool startWindowOpen = false;
    bool loopRunning = false;

    const image::Window* findForm(std::uint32_t windowId) const {
        const auto it = std::ranges::find(forms, windowId, &image::Window::windowId);
        return it == forms.end() || it->units.empty() ? nullptr : &*it;
    }

    Control* findControl(std::uint32_t windowId, std::uint32_t unitId) {
        const auto it = controls.find({windowId, unitId});
        return it == controls.end() ? nullptr : &it->second;
    }

    Control* controlAt(HWND handle) {
        const auto it = byHandle.find(handle);
        return it == byHandle.end() ? nullptr : findControl(it->second.first, it->second.second);
    }

    OpenWindow* windowAt(HWND handle) {
        const auto it = std::ranges::find_if(windows, [&](const auto& e) { return e.second.window.handle == handle; });
        return it == windows.end() ? nullptr : &it->second;
    }

    std::optional<std::uint32_t> windowIdAt(HWND handle) const {
        for (const auto& [id, open] : windows)
            if (open.window.handle == handle) return id;
        return std::nullopt;
    }

    KeyRouter keys;

    bool build(const image::Window& form, HWND owner);
    void dispatch(MSG& message);
    bool routeKey(const MSG& message);
    void showKeys(std::uint32_t windowId);
    void closeWindow(std::uint32_t windowId, bool destroyNow);
    bool raiseIfOpen(std::uint32_t windowId);
    void wake() const {
        if (dispatcher->messageWindow) PostMessageW(dispatcher->messageWindow, WM_NULL, 0, 0);
    }
    LRESULT colours(HDC dc, HWND control, HWND form);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

bool WindowSystem::State::build(const image::Window& form, HWND owner) {
    registerClasses();
    const std::uint32_t windowId = form.windowId;
    const image::UnitRecord& self = form.self();
    const auto* properties = std::get_if<image::WindowProperties>(&self.properties);
    const image::WindowProperties defaults;
    const image::WindowProperties& p = properties ? *properties : defaults;

    OpenWindow open;
    open.selfUnitId = self.unitId;
    open.window.resources = std::make_unique<ControlResources>();
    open.window.resources->defaultFont = defaultFont();
    if (const auto colour = win32::colourFrom(p.background)) open.window.background = CreateSolidBrush(*colour);

    // The stored geometry is the outer one, frame included. Controls sit at absolute positions,
    // so the window has no sizing border and no maximise box.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                        ((self.flags & image::unitFlag::disabled) ? WS_DISABLED : 0);
    HWND window =
        CreateWindowExW(0, formClass, win32::wideFromGbk(p.caption).c_str(), style, self.left, self.top, self.width,
                        self.height, owner, nullptr, GetModuleHandleW(nullptr), static_cast<FormHandler*>(this));
    if (!window) return false;
    open.window.handle = window;

    // Win32 ties the Tab order to the stacking order: records are created in tab-index order
    // (ties in stored order), each below the ones before, so Tab walks them in that order.
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < form.units.size(); ++i) order.push_back(i);
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return form.units[i].tabIndex; });
    int nextId = firstControlId;
    for (const std::size_t i : order) {
        const image::UnitRecord& record = form.units[i];
        Control control;
        control.typeId = record.typeId;
        control.bindings = &record.bindings;
        if (win32::isVisualKind(record.typeId)) {
            const BuiltControl built = win32::createControlWindow(record, window, nextId++, *open.window.resources);
            if (!built.handle) continue;
            SetWindowPos(built.handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            control.handle = built.handle;
            control.look = built.look;
            byHandle.insert_or_assign(built.handle, ControlKey{windowId, record.unitId});
        } else if (record.typeId == image::typeId::timer) {
            const auto id = static_cast<UINT_PTR>(open.window.timers.size() + 1);
            auto timer = std::make_unique<TickTimer>(
                window, id, tickMessage,
                [dispatcher = dispatcher, bindings = &record.bindings] { dispatcher->raiseBound(*bindings); });
            const auto* t = std::get_if<image::TimerProperties>(&record.properties);
            timer->setInterval(t ? static_cast<std::int32_t>(t->interval) : 0);
            control.timer = timer.get();
            open.window.timers.push_back(std::move(timer));
        } else {
            continue; // a kind this window system does not build
        }
        controls.insert_or_assign({windowId, record.unitId}, std::move(control));
    }
    windows.emplace(windowId, std::move(open));
    showKeys(windowId);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return true;
}

// Keys first go to the key rules; then keyboard navigation (Tab between controls) to the form
// that holds the message's target.
void WindowSystem::State::dispatch(MSG& message) {
    if (routeKey(message)) return;
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (isForm(root) && IsDialogMessageW(root, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// True when the key rules keep the message from every control: it is then neither translated
// into a typed character nor delivered.
bool WindowSystem::State::routeKey(const MSG& message) {
    const auto key = win32::keyMessageOf(message);
    if (!key) return false;
    KeyRouter::Event event;
    event.chord = key->chord;
    event.physicalKey = key->physicalKey;
    event.press = key->press;
    event.autoRepeat = key->autoRepeat;
    event.time = message.time;
    event.windowId = windowIdAt(message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr);
    event.modalWindowUp = std::ranges::any_of(windows, [](const auto& e) { return e.second.dialogDone != nullptr; });
    const KeyRouter::Decision decision = keys.decide(event);
    if (decision.verdict == KeyRouter::Verdict::pass) return false;
    if (decision.verdict == KeyRouter::Verdict::click)
        if (const Control* control = findControl(decision.windowId, decision.unitId);
            control && control->typeId == image::typeId::button && IsWindowEnabled(control->handle))
            dispatcher->raiseBound(*control->bindings);
    return true;
}

// Each bound button's tooltip names its keys.
void WindowSystem::State::showKeys(std::uint32_t windowId) {
    const auto open = windows.find(windowId);
    if (open == windows.end()) return;
    HWND form = open->second.window.handle;
    HWND& tips = open->second.keyTips;
    if (!tips)
        tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!tips) return;
    for (const auto& [id, control] : controls) {
        if (id.first != windowId || control.typeId != image::typeId::button || !control.handle) continue;
        std::vector<KeyChord> bound;
        for (const KeyBinding& binding : keys.bindings())
            if (binding.windowId == id.first && binding.unitId == id.second) bound.push_back(binding.key);
        std::wstring text = bound.empty() ? L"" : L"快捷键：" + win32::wideFromUtf8(keyListText(bound));
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE; // understood by every version of the common controls
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = form;
        tool.uId = reinterpret_cast<UINT_PTR>(control.handle);
        tool.lpszText = text.data();
        SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        if (!bound.empty()) SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool WindowSystem::State::raiseIfOpen(std::uint32_t windowId) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return false;
    SetForegroundWindow(it->second.window.handle);
    return true;
}

void WindowSystem::State::closeWindow(std::uint32_t windowId, bool destroyNow) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return;
    OpenWindow open = std::move(it->second);
    windows.erase(it);
    std::erase_if(controls, [&](const auto& entry) { return entry.first.first == windowId; });
    std::erase_if(byHandle, [&](const auto& entry) { return entry.second.first == windowId; });
    for (auto& timer : open.window.timers) timer->setInterval(0);
    // The owner first, so that activation returns to it and not to some other program.
    for (HWND disabled : open.disabledByMe) EnableWindow(disabled, TRUE);
    ShowWindow(open.window.handle, SW_HIDE);
    if (open.dialogDone) *open.dialogDone = true;
    if (destroyNow)
        const Parked doomed{std::move(open.window)}; // destroyed here, controls and timers with it
    else
        dispatcher->dispose(std::move(open.window));
    if (startWindow == windowId) {
        startWindowOpen = false;
        // The program's loop can only return once every dialog's nested loop above it has.
        std::vector<std::uint32_t> dialogs;
        for (const auto& [id, other] : windows)
            if (other.dialogDone) dialogs.push_back(id);
        for (const std::uint32_t id : dialogs) closeWindow(id, destroyNow);
    }
    wake();
}

LRESULT WindowSystem::State::colours(HDC dc, HWND handle, HWND form) {
    const Control* control = controlAt(handle);
    const OpenWindow* open = windowAt(form);
    HBRUSH face = open && open->window.background ? open->window.background : GetSysColorBrush(COLOR_BTNFACE);
    if (!control) return reinterpret_cast<LRESULT>(face);
    SetTextColor(dc, control->look.text);
    if (control->look.transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    if (control->look.background) {
        SetBkColor(dc, *control->look.background);
        SetDCBrushColor(dc, *control->look.background);
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    LOGBRUSH faceColour{};
    GetObjectW(face, sizeof faceColour, &faceColour);
    SetBkColor(dc, faceColour.lbColor);
    return reinterpret_cast<LRESULT>(face);
}

LRESULT WindowSystem::State::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
            if (const Control* control = controlAt(reinterpret_cast<HWND>(lParam));
                control && control->typeId == image::typeId::button)
                dispatcher->raiseBound(*control->bindings);
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != UDN_DELTAPOS) break;
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (const Control* control = controlAt(header->hwndFrom); control && change->iDelta != 0)
            dispatcher->raiseBound(*control->bindings, change->iDelta);
        return TRUE; // the position stays mid-range, so the next press steps again
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: return colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), window);
    case WM_ERASEBKGND:
        if (const OpenWindow* open = windowAt(window); open && open->window.background) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, open->window.background);
            return 1;
        }
        break;
    case WM_TIMER:
    case tickMessage:
        if (OpenWindow* open = windowAt(window)) {
            const std::size_t index = static_cast<std::size_t>(wParam) - 1;
            if (index < open->window.timers.size()) open->window.timers[index]->fire();
        } else if (message == WM_TIMER) {
            KillTimer(window, wParam); // a parked window's
        }
        return 0;
    case WM_CLOSE:
        if (const auto id = windowIdAt(window)) closeWindow(*id, false);
        return 0;
    case WM_ACTIVATEAPP:
        // Keys released while another program has the keyboard never reach us.
        if (!wParam) keys.forgetHeldKeys();
        break;
    case WM_ACTIVATE:
        // The focus goes back to the control that had it, else to the first tab stop, so the
        // keyboard works in a window as soon as it is active.
        if (OpenWindow* open = windowAt(window)) {
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                open->lastFocus = focus && IsChild(window, focus) ? focus : nullptr;
                return 0;
            }
            if (HIWORD(wParam) != 0) break; // minimised
            HWND target = open->lastFocus;
            if (!target || !IsWindow(target) || !IsWindowEnabled(target) || !IsWindowVisible(target))
                target = GetNextDlgTabItem(window, nullptr, FALSE);
            if (target) {
                SetFocus(target);
                return 0;
            }
        }
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* handler = reinterpret_cast<FormHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return handler ? handler->handle(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK messageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    if (message == disposeMessage) {
        if (auto* dispatcher = reinterpret_cast<Dispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            dispatcher->disposeParked();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

WindowSystem::WindowSystem(std::span<const image::Window> forms, EventSink events) : state_(std::make_unique<State>()) {
    registerClasses();
    state_->forms = forms;
    state_->dispatcher->setEvents(std::move(events));
    state_->dispatcher->messageWindow = CreateWindowExW(0, messageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                        GetModuleHandleW(nullptr), state_->dispatcher.get());
}

WindowSystem::~WindowSystem() {
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, true);
    state_->dispatcher->parked.clear();
    if (state_->dispatcher->messageWindow) DestroyWindow(state_->dispatcher->messageWindow);
}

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
    if (!state_->raiseIfOpen(windowId)) return state_->build(*form, nullptr);
    return true;
}

bool WindowSystem::loadDialog(std::uint32_t windowId) {
    const image::Window* form = state_->findForm(windowId);
    if (!form || state_->raiseIfOpen(windowId)) return false;
    // Owned by the active window of ours, so it stays above it; every other window of ours is
    // disabled while it is open.
    HWND owner = nullptr;
    std::vector<HWND> disabled;
    for (const auto& [id, open] : state_->windows) {
        HWND handle = open.window.handle;
        if (!owner || handle == GetActiveWindow()) owner = handle;
        if (IsWindowEnabled(handle)) disabled.push_back(handle);
    }
    if (!state_->build(*form, owner)) return false;
    OpenWindow& dialog = state_->windows.at(windowId);
    bool done = false;
    dialog.dialogDone = &done;
    dialog.disabledByMe = disabled;
    for (HWND handle : disabled) EnableWindow(handle, FALSE);
    MSG message;
    while (!done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam)); // for the loop that owns it
            break;
        }
        if (got < 0) break;
        state_->dispatch(message);
    }
    // Only a quit message gets here with the dialog still open.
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
    MSG message;
    while (state_->startWindowOpen) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) break;
        state_->dispatch(message);
    }
    state_->dispatcher->disposeParked();
}

void WindowSystem::closeStartWindow() {
    if (state_->startWindow && state_->startWindowOpen) state_->closeWindow(*state_->startWindow, false);
}

void WindowSystem::closeAll() {
    // From inside an event handler the control that raised the event may still be on the stack.
    const bool destroyNow = !state_->dispatcher->insideHandler();
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, destroyNow);
}

void WindowSystem::setKeyBindings(std::vector<KeyBinding> bindings) {
    state_->keys.setBindings(std::move(bindings));
    for (const auto& [id, open] : state_->windows) state_->showKeys(id);
}

PropertyType WindowSystem::typeOf(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property) const {
    const Control* control = state_->findControl(windowId, unitId);
    return control ? propertyTypeOf(control->typeId, property) : PropertyType::none;
}

std::optional<PropertyValue> WindowSystem::read(std::uint32_t windowId, std::uint32_t unitId,
                                                std::uint32_t property) const {
    const Control* control = state_->findControl(windowId, unitId);
    if (!control) return std::nullopt;
    switch (propertyTypeOf(control->typeId, property)) {
    case PropertyType::integer: return PropertyValue{control->timer->interval()};
    case PropertyType::text: {
        if (!control->handle) return std::nullopt;
        const std::wstring shown = win32::controlText(control->handle);
        if (shown == control->shownText && !control->writtenBytes.empty()) return PropertyValue{control->writtenBytes};
        return PropertyValue{win32::gbkFromWide(shown)};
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
        control->shownText = win32::wideFromGbk(*bytes);
        control->writtenBytes = *bytes;
        win32::setControlText(control->handle, control->shownText, control->look.transparent);
        return true;
    }
    case PropertyType::none: break;
    }
    return false;
}

void WindowSystem::halt() {
    state_->dispatcher->halt();
    for (auto& [id, open] : state_->windows)
        for (auto& timer : open.window.timers) timer->setInterval(0);
}

void WindowSystem::showRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
    char message[96];
    std::snprintf(message, sizeof message, "runtime error %u in routine 0x%x at position %u", code, routine, position);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    const std::wstring text(message, message + std::char_traits<char>::length(message));
    MessageBoxW(nullptr, text.c_str(), L"运行时错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

NativeControl WindowSystem::widgetFor(std::uint32_t windowId, std::uint32_t unitId) const {
    if (const auto it = state_->windows.find(windowId); it != state_->windows.end() && it->second.selfUnitId == unitId)
        return it->second.window.handle;
    const Control* control = state_->findControl(windowId, unitId);
    return control ? control->handle : nullptr;
}

} // namespace corelib
