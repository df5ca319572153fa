/*
 * Implements NativeWindows on Qt widgets: forms are FormWindow objects, controls come from
 * createControlWidget, and every NativeHandle is a QWidget pointer. One KeyFilter on the
 * application hands key events to events_.key before any widget sees them, while form closes and
 * application deactivation reach the other callbacks. Wake timers, posted tasks and nested event
 * loops are provided here too; wakeLoops quits each nested loop whose end condition has become
 * true.
 */
#include "corelib/native_windows.h"

#include <QAnyStringView>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

#include "controls.h"
#include "form_window.h"
#include "key_events.h"

namespace corelib {
namespace {

QWidget* widgetOf(NativeHandle handle) { return static_cast<QWidget*>(handle); }

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

class QtWakeTimer final : public WakeTimer {
public:
    explicit QtWakeTimer(std::function<void()> onWake) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        // Single-shot, so each wakeAfter fires once; calling it again restarts the countdown.
        QObject::connect(&timer_, &QTimer::timeout, [onWake = std::move(onWake)] { onWake(); });
    }
    void wakeAfter(std::chrono::milliseconds delay) override { timer_.start(static_cast<int>(delay.count())); }
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Sees every key event before the widget it is meant for, so a bound key works whichever control
// has the focus and no control ever gets it.
class KeyFilter final : public QObject {
public:
    explicit KeyFilter(const NativeEvents& events) : events_(events) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: break;
        default: return false;
        }
        // Returning false lets the event go on to its widget unchanged, as for non-widget targets
        // or while no key callback is set.
        if (!watched->isWidgetType() || !events_.key) return false;
        auto& key = *static_cast<QKeyEvent*>(event);
        // Asked before the press, whether a shortcut may take it: a kept key goes on as a press.
        const bool askOnly = event->type() == QEvent::ShortcutOverride;
        if (!events_.key(static_cast<QWidget*>(watched)->window(), keyEventOf(key), askOnly)) return false;
        // Accepting the ShortcutOverride keeps Qt from using the key as a shortcut, so it arrives
        // again as a KeyPress, which this filter then sees.
        if (askOnly) key.accept();
        return true;
    }

private:
    // Refers to QtNativeWindows::events_, declared before keyFilter_ so it exists first; setEvents
    // replaces its contents and the filter sees the new callbacks.
    const NativeEvents& events_;
};

class QtNativeWindows final : public NativeWindows {
public:
    QtNativeWindows() {
        // Only the start window ends the program; a dialog closing last must not.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Without a QGuiApplication neither keys nor deactivation are reported.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            gui->installEventFilter(&keyFilter_);
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, &context_, [this](Qt::ApplicationState now) {
                if (now != Qt::ApplicationActive && events_.deactivated) events_.deactivated();
            });
        }
    }
    ~QtNativeWindows() override {
        // QPointer gives null for forms already deleted, so only live ones are deleted here.
        for (const auto& form : forms_) delete form.data();
    }

    void setEvents(NativeEvents events) override { events_ = std::move(events); }

    NativeHandle createForm(const image::UnitRecord& self, bool modal) override {
        // Entries for forms already deleted through destroy are pruned, so forms_ grows only with
        // live windows.
        std::erase_if(forms_, [](const QPointer<QWidget>& form) { return form.isNull(); });
        auto* form = new FormWindow(self);
        form->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        form->setOnClosed([this, form] {
            if (events_.closeRequested) events_.closeRequested(form);
        });
        forms_.emplace_back(form);
        return form;
    }

    NativeHandle createControl(NativeHandle form, const image::UnitRecord& record, NativeControlEvents events) override {
        return createControlWidget(record, widgetOf(form), std::move(events));
    }

    // Qt stacks later siblings above earlier ones, whatever the tab order.
    void setTabOrder(NativeHandle, std::span<const NativeHandle> controls) override {
        QWidget* previous = nullptr;
        for (NativeHandle control : controls) {
            QWidget* widget = widgetOf(control);
            // Example: for label, edit, button where the label takes no tab focus, only
            // setTabOrder(edit, button) is made.
            if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
            if (previous) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

    void show(NativeHandle form) override { widgetOf(form)->show(); }
    void raise(NativeHandle form) override {
        widgetOf(form)->raise();
        widgetOf(form)->activateWindow();
    }
    void hide(NativeHandle form) override {
        // A hidden form keeps no close callback, so a later close event on it reports nothing.
        static_cast<FormWindow*>(widgetOf(form))->setOnClosed(nullptr);
        widgetOf(form)->hide();
    }
    // A widget may be deleted only once its own events have returned, nested loops included.
    void destroy(NativeHandle form) override { widgetOf(form)->deleteLater(); }

    std::string text(NativeHandle control) const override { return controlText(widgetOf(control)).toStdString(); }
    void setText(NativeHandle control, std::string_view utf8) override { setControlText(widgetOf(control), textOf(utf8)); }
    bool stillShows(NativeHandle control, std::string_view utf8) const override {
        // Compares the UTF-8 text directly against the widget's text, without building a
        // std::string.
        return QAnyStringView::equal(controlText(widgetOf(control)),
                                     QUtf8StringView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    bool enabled(NativeHandle control) const override { return widgetOf(control)->isEnabled(); }
    void setToolTip(NativeHandle, NativeHandle control, std::string_view utf8) override {
        widgetOf(control)->setToolTip(textOf(utf8));
    }

    DeadlineSchedule::TimePoint now() const override { return DeadlineSchedule::Clock::now(); }
    std::unique_ptr<WakeTimer> createWakeTimer(std::function<void()> onWake) override {
        return std::make_unique<QtWakeTimer>(std::move(onWake));
    }
    void post(std::function<void()> task) override {
        // Queued on context_, so the task runs on a later event-loop pass and is dropped if
        // context_ is destroyed first.
        QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
    }

    void runLoop(std::function<bool()> ended) override {
        if (ended()) return;
        QEventLoop loop;
        // loops_ is a stack with one entry per runLoop still running, innermost last, so pop_back
        // removes this call's own entry once exec returns.
        loops_.push_back({&loop, std::move(ended)});
        loop.exec();
        loops_.pop_back();
    }
    void wakeLoops() override {
        // Every running loop is checked, not only the innermost; an outer loop told to quit
        // returns only after the loops nested in it have returned.
        for (const auto& [loop, ended] : loops_)
            if (ended()) loop->quit();
    }

private:
    struct Loop {
        QEventLoop* loop;
        std::function<bool()> ended;
    };

    NativeEvents events_;
    QObject context_; // what posted tasks and connections die with
    KeyFilter keyFilter_{events_};
    std::vector<QPointer<QWidget>> forms_;
    std::vector<Loop> loops_;
};

bool guiIsUsable() {
    // A message box needs QApplication, so a plain core or GUI application gives false, as do the
    // offscreen and minimal platforms.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

std::unique_ptr<NativeWindows> makeNativeWindows() { return std::make_unique<QtNativeWindows>(); }

void showNativeErrorBox(std::string_view title, std::string_view text) {
    // Without a usable GUI nothing is shown; otherwise the modal box blocks until it is dismissed.
    if (guiIsUsable()) QMessageBox::critical(nullptr, textOf(title), textOf(text));
}

} // namespace corelib
