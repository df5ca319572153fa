// The Qt toolkit under the runtime: the application object, the icon, keys from the settings
// file, termination signals through the message loop, desktop notices of port trouble, and the
// property trace and handler times that tests and measurements ask for.
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <signal.h>
#include <string>

#include "desktop_notifications.h"
#include "display_check.h"
#include "corelib/handler_times.h"
#include "corelib/key_table.h"
#include "platform/settings_store.h"
#include "platform/linux/termination_signals.h"
#include "property_trace.h"
#include "corelib/toolkit_session.h"
#include "corelib/window_system.h"

namespace corelib {
namespace {

class QtSession final : public ToolkitSession {
public:
    explicit QtSession(const runtime::Program& program) : program_(program) {
        static int argc = 1;
        static char name[] = "korvane-timer";
        static char* argv[] = {name, nullptr};
        requireDisplay();
        // From here on a signal waits in the pipe until the message loop takes it.
        signalPipe_ = platform::watchTerminationSignals();
        if (!signalPipe_) std::fprintf(stderr, "korvane: %s\n", signalPipe_.error().c_str());
        {
            DisplayFailureGuard guard;
            app_ = std::make_unique<QApplication>(argc, argv);
        }
        // The windows store no icon of their own; both show the application's.
        QIcon icon;
        for (int size : {16, 32, 64}) icon.addFile(QString(":/korvane-timer/korvane-timer-%1.png").arg(size));
        QApplication::setWindowIcon(icon);
    }

    void attach(WindowSystem& windows) override {
        windows_ = &windows;
        useConfiguredKeys();
        if (signalPipe_) watchSignals(*signalPipe_);
        notifier_ = std::make_unique<DesktopNotifier>();
    }

    void runHandler(std::uint32_t handler, const std::function<void()>& call) override {
        if (!handlerTimes_) return call();
        const auto started = std::chrono::steady_clock::now();
        call();
        handlerTimes_->record(handler, std::chrono::steady_clock::now() - started);
    }

    void textWritten(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                     std::string_view gbk) override {
        if (!traceProperties_) return;
        std::fprintf(stderr, "%s\n", propertyTraceLine(windowId, unitId, property, gbk).c_str());
        std::fflush(stderr);
    }

    void finish() override {
        if (handlerTimes_) handlerTimes_->print(stderr);
        windows_ = nullptr;
        signals_.reset();
        notifier_.reset();
        app_.reset();
    }

private:
    // Read once at start, for every action, so an unusable file is told once; each refused
    // [Keys] entry is told once.
    void useConfiguredKeys() {
        const auto settings = platform::loadSettings();
        if (!settings) std::fprintf(stderr, "%s\n", settings.error().c_str());
        const std::string text = settings && *settings ? **settings : std::string();
        KeyTable keys = resolveKeyTable(
            program_.keyActions, [&](std::string_view name) { return platform::findSetting(text, "Keys", name); },
            platform::settingKeys(text, "Keys"));
        for (const std::string& complaint : keys.complaints) std::fprintf(stderr, "korvane: %s\n", complaint.c_str());
        windows_->setKeyBindings(std::move(keys.bindings));
    }

    // A signal ends the program as closing the main window does: the message loop returns and
    // the program ends itself, so the shut-down closes the port and puts its line back.
    void endOnSignal(int number) {
        if (number == 0 || !windows_) return;
        const char* name = sigabbrev_np(number);
        std::fprintf(stderr, "korvane: SIG%s: ending as if the window were closed\n", name ? name : "?");
        std::fflush(stderr);
        windows_->closeStartWindow();
        // A runtime error's box waits for a click; once it has closed, the report ends the program.
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    }

    void watchSignals(int fd) {
        signals_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(signals_.get(), &QSocketNotifier::activated,
                         [this, fd] { endOnSignal(platform::takeTerminationSignal(fd)); });
    }

    const runtime::Program& program_;
    decltype(platform::watchTerminationSignals()) signalPipe_;
    std::unique_ptr<QApplication> app_;
    WindowSystem* windows_ = nullptr;
    std::unique_ptr<QSocketNotifier> signals_;
    std::unique_ptr<DesktopNotifier> notifier_;
    bool traceProperties_ = propertyTraceWanted();
    std::unique_ptr<HandlerTimes> handlerTimes_ = HandlerTimes::wanted() ? std::make_unique<HandlerTimes>() : nullptr;
};

} // namespace

std::unique_ptr<ToolkitSession> startToolkit(const runtime::Program& program) {
    return std::make_unique<QtSession>(program);
}

} // namespace corelib
