#include "corelib/window_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "control_widgets.h"
#include "deadline_timer.h"
#include "corelib/event_dispatch.h"
#include "form_widget.h"
#include "corelib/key_router.h"
#include "corelib/key_table.h"
#include "qt_keys.h"
#include "text_codec.h"

namespace corelib {
namespace {

// A window closed from a handler is parked until the outermost handler has returned: with a
// dialog's nested loop on the stack, a deferred deletion alone could still run under a widget
// that is busy raising an event.
struct Dispatcher : EventDispatch {
    std::vector<QPointer<QWidget>> parked;

    Dispatcher() {
        setOnOutermostReturn([this] {
            for (auto& window : std::exchange(parked, {}))
                if (window) window->deleteLater();
        });
    }
    void dispose(QWidget* window) {
        if (insideHandler())
            parked.emplace_back(window);
        else
            window->deleteLater();
    }
};

using ControlKey = std::pair<std::uint32_t, std::uint32_t>; // window id, unit id

struct Control {
    std::uint32_t typeId = 0;
    QPointer<QWidget> widget;
    DeadlineTimer* timer = nullptr; // owned by the window widget
    // The bytes last written and the text they were shown as: reading back an unchanged text
    // returns the written bytes exactly, even where they had no clean Unicode form.
    std::string writtenBytes;
    QString shownText;
};

struct OpenWindow {
    std::uint32_t selfUnitId = 0;
    FormWidget* widget = nullptr;
    std::vector<DeadlineTimer*> timers;
    QEventLoop* dialogLoop = nullptr; // set while a dialog's loadDialog waits for it
};

// Sees every key event before the widget it is meant for and lets the key router decide it, so a
// bound key works whichever control has the focus and no control ever gets it.
class KeyFilter final : public QObject {
public:
    using Decide = std::function<bool(QWidget*, QKeyEvent&)>;
    explicit KeyFilter(Decide onKey) : onKey_(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: break;
        default: return false;
        }
        if (!watched->isWidgetType()) return false;
        return onKey_(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
    }

private:
    Decide onKey_;
};

// The physical key: X and Win32 give a scan code that stays the same while modifiers change;
// synthetic events have none, and their key code stands in.
std::uint64_t physicalKeyOf(const QKeyEvent& event) {
    if (const quint32 scanCode = event.nativeScanCode(); scanCode != 0) return (std::uint64_t{1} << 32) | scanCode;
    return static_cast<std::uint32_t>(event.key());
}

bool guiIsUsable() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

struct WindowSystem::State {
    std::span<const image::Window> forms;
    std::shared_ptr<Dispatcher> dispatcher = std::make_shared<Dispatcher>();
    std::map<std::uint32_t, OpenWindow> windows;
    std::map<ControlKey, Control> controls;
    std::optional<std::uint32_t> startWindow;
    bool startWindowOpen = false;
    QEventLoop* loop = nullptr;
    KeyRouter keys;
    std::unique_ptr<KeyFilter> keyFilter;

    const image::Window* findForm(std::uint32_t windowId) const {
        const auto it = std::ranges::find(forms, windowId, &image::Window::windowId);
        return it == forms.end() || it->units.empty() ? nullptr : &*it;
    }

    Control* findControl(std::uint32_t windowId, std::uint32_t unitId) {
        const auto it = controls.find({windowId, unitId});
        return it == controls.end() ? nullptr : &it->second;
    }

    void build(const image::Window& form, Qt::WindowModality modality);
    void showKeys(std::uint32_t windowId);
    bool routeKey(QWidget* receiver, QKeyEvent& event);
    void closeWindow(std::uint32_t windowId, bool deleteNow);
    bool raiseIfOpen(std::uint32_t windowId);
};

void WindowSystem::State::build(const image::Window& form, Qt::WindowModality modality) {
    const std::uint32_t windowId = form.windowId;
    auto* window = new FormWidget(form.self());
    OpenWindow open{form.self().unitId, window, {}};
    std::vector<QWidget*> focusChain;
    std::vector<std::uint32_t> focusIndex;

    // Stored order is creation order, and Qt stacks later siblings above earlier ones: the first
    // record lies lowest, and a control overlapping an earlier one is drawn over it.
    for (std::size_t i = 1; i < form.units.size(); ++i) {
        const image::UnitRecord& record = form.units[i];
        Control control;
        control.typeId = record.typeId;
        if (isVisualKind(record.typeId)) {
            ControlCallbacks callbacks;
            if (record.typeId == image::typeId::button)
                callbacks.clicked = [dispatcher = dispatcher, bindings = record.bindings] {
                    dispatcher->raiseBound(bindings);
                };
            if (record.typeId == image::typeId::spinner)
                callbacks.stepped = [dispatcher = dispatcher, bindings = record.bindings](std::int32_t step) {
                    dispatcher->raiseBound(bindings, step);
                };
            control.widget = createControlWidget(record, window, std::move(callbacks));
            if (control.widget->focusPolicy() & Qt::TabFocus) {
                focusChain.push_back(control.widget);
                focusIndex.push_back(record.tabIndex);
            }
        } else if (record.typeId == image::typeId::timer) {
            control.timer = new DeadlineTimer(
                [dispatcher = dispatcher, bindings = record.bindings] { dispatcher->raiseBound(bindings); }, window);
            const auto* p = std::get_if<image::TimerProperties>(&record.properties);
            control.timer->setInterval(p ? static_cast<std::int32_t>(p->interval) : 0);
            open.timers.push_back(control.timer);
        } else {
            continue; // a kind this window system does not build
        }
        controls.insert_or_assign({windowId, record.unitId}, std::move(control));
    }

    // Tab order by stored tab index; ties keep stored order.
    std::vector<std::size_t> order(focusChain.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return focusIndex[i]; });
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(focusChain[order[i - 1]], focusChain[order[i]]);

    window->setOnClosed([this, windowId] { closeWindow(windowId, false); });
    window->setWindowModality(modality);
    windows.insert_or_assign(windowId, std::move(open));
    showKeys(windowId);
    window->show();
}

void WindowSystem::State::showKeys(std::uint32_t windowId) {
    for (auto& [id, control] : controls) {
        if (id.first != windowId || control.typeId != image::typeId::button || !control.widget) continue;
        std::vector<KeyChord> bound;
        for (const KeyBinding& binding : keys.bindings())
            if (binding.windowId == id.first && binding.unitId == id.second) bound.push_back(binding.key);
        control.widget->setToolTip(
            bound.empty() ? QString() : QStringLiteral("快捷键：") + QString::fromStdString(keyListText(bound)));
    }
}

bool WindowSystem::State::routeKey(QWidget* receiver, QKeyEvent& event) {
    QWidget* top = receiver->window();
    const auto open = std::ranges::find_if(windows, [&](const auto& entry) { return entry.second.widget == top; });
    KeyRouter::Event key;
    key.chord = chordOf(QKeyCombination(event.modifiers(), static_cast<Qt::Key>(event.key())));
    key.physicalKey = physicalKeyOf(event);
    key.press = event.type() != QEvent::KeyRelease;
    key.autoRepeat = event.isAutoRepeat();
    key.time = event.timestamp();
    if (open != windows.end()) key.windowId = open->first;
    key.modalWindowUp = QApplication::activeModalWidget() != nullptr;

    // Asked before the press, whether a shortcut may take it: a kept key goes on as a press.
    if (event.type() == QEvent::ShortcutOverride) {
        if (!keys.keepsFromControls(key)) return false;
        event.accept();
        return true;
    }
    const KeyRouter::Decision decision = keys.decide(key);
    if (decision.verdict == KeyRouter::Verdict::pass) return false;
    if (decision.verdict == KeyRouter::Verdict::click)
        if (Control* control = findControl(decision.windowId, decision.unitId))
            if (auto* button = qobject_cast<QAbstractButton*>(control->widget.data())) button->click();
    return true;
}

bool WindowSystem::State::raiseIfOpen(std::uint32_t windowId) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return false;
    it->second.widget->raise();
    it->second.widget->activateWindow();
    return true;
}

void WindowSystem::State::closeWindow(std::uint32_t windowId, bool deleteNow) {
    const auto it = windows.find(windowId);
    if (it == windows.end()) return;
    OpenWindow open = std::move(it->second);
    windows.erase(it);
    std::erase_if(controls, [&](const auto& entry) { return entry.first.first == windowId; });
    for (DeadlineTimer* timer : open.timers) timer->setInterval(0);
    open.widget->setOnClosed(nullptr);
    open.widget->hide();
    if (deleteNow)
        delete open.widget;
    else
        dispatcher->dispose(open.widget);
    if (open.dialogLoop) open.dialogLoop->quit();
    if (startWindow == windowId) {
        startWindowOpen = false;
        // The program's loop can only return once every dialog's nested loop above it has.
        std::vector<std::uint32_t> dialogs;
        for (const auto& [id, other] : windows)
            if (other.dialogLoop) dialogs.push_back(id);
        for (const std::uint32_t id : dialogs) closeWindow(id, deleteNow);
        if (loop) loop->quit();
    }
}

WindowSystem::WindowSystem(std::span<const image::Window> forms, EventSink events) : state_(std::make_unique<State>()) {
    state_->forms = forms;
    state_->dispatcher->setEvents(std::move(events));
    // Only the start window ends the program; a dialog closing last must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

WindowSystem::~WindowSystem() {
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, true);
    for (auto& window : state_->dispatcher->parked) delete window.data();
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
    if (!state_->raiseIfOpen(windowId)) state_->build(*form, Qt::NonModal);
    return true;
}

bool WindowSystem::loadDialog(std::uint32_t windowId) {
    const image::Window* form = state_->findForm(windowId);
    if (!form || state_->raiseIfOpen(windowId)) return false;
    state_->build(*form, Qt::ApplicationModal);
    QEventLoop loop;
    state_->windows.at(windowId).dialogLoop = &loop;
    loop.exec();
    // Only an application quitting every loop gets here with the dialog still open.
    if (const auto it = state_->windows.find(windowId); it != state_->windows.end() && it->second.dialogLoop == &loop)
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
    if (!state_->startWindowOpen) return;
    QEventLoop loop;
    state_->loop = &loop;
    loop.exec();
    state_->loop = nullptr;
}

void WindowSystem::closeStartWindow() {
    if (state_->startWindow && state_->startWindowOpen) state_->closeWindow(*state_->startWindow, false);
}

void WindowSystem::closeAll() {
    // From inside an event handler the widget that raised the event may still be on the stack.
    const bool deleteNow = !state_->dispatcher->insideHandler();
    while (!state_->windows.empty()) state_->closeWindow(state_->windows.begin()->first, deleteNow);
}

void WindowSystem::setKeyBindings(std::vector<KeyBinding> bindings) {
    state_->keys.setBindings(std::move(bindings));
    if (!state_->keyFilter && QCoreApplication::instance()) {
        state_->keyFilter = std::make_unique<KeyFilter>(
            [state = state_.get()](QWidget* receiver, QKeyEvent& event) { return state->routeKey(receiver, event); });
        QCoreApplication::instance()->installEventFilter(state_->keyFilter.get());
        // Keys released while another program has the keyboard never reach us.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, state_->keyFilter.get(),
                             [state = state_.get()](Qt::ApplicationState now) {
                                 if (now != Qt::ApplicationActive) state->keys.forgetHeldKeys();
                             });
    }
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
        if (!control->widget) return std::nullopt;
        const QString shown = controlText(control->widget);
        if (shown == control->shownText && !control->writtenBytes.empty()) return PropertyValue{control->writtenBytes};
        return PropertyValue{gbkFromText(shown)};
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
        if (!bytes || !control->widget) return false;
        // Bytes that are not GBK are shown as replacement marks rather than refused: the
        // program's write always lands, as it would on a native control.
        control->shownText = textFromGbk(*bytes);
        control->writtenBytes = *bytes;
        setControlText(control->widget, control->shownText);
        return true;
    }
    case PropertyType::none: break;
    }
    return false;
}

void WindowSystem::halt() {
    state_->dispatcher->halt();
    for (auto& [id, open] : state_->windows)
        for (DeadlineTimer* timer : open.timers) timer->setInterval(0);
}

void WindowSystem::showRuntimeError(std::uint32_t code, std::uint32_t routine, std::uint32_t position) {
    const QString message =
        QStringLiteral("runtime error %1 in routine 0x%2 at position %3").arg(code).arg(routine, 0, 16).arg(position);
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    if (guiIsUsable()) QMessageBox::critical(nullptr, QStringLiteral("运行时错误"), message);
}

QWidget* WindowSystem::widgetFor(std::uint32_t windowId, std::uint32_t unitId) const {
    if (const auto it = state_->windows.find(windowId); it != state_->windows.end() && it->second.selfUnitId == unitId)
        return it->second.widget;
    const Control* control = state_->findControl(windowId, unitId);
    return control ? control->widget.data() : nullptr;
}

} // namespace corelib
