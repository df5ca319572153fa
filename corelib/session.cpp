#include "session.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

#include "corelib/key_table.h"
#include "corelib/property_trace.h"
#include "image/gbk_text.h"
#include "platform/port_reports.h"

namespace corelib {
namespace {

// The port functions call a plain function; there is one session per process.
std::atomic<platform::UserNotices*> portNotices{nullptr};

void showPortReport(const platform::PortReport& report) {
    if (auto* notices = portNotices.load()) notices->show(platform::noticeFor(report));
}

void complain(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

Session::Session(std::span<const runtime::KeyAction> keyActions, std::function<void()> endNow,
                 SessionServices services)
    : keyActions_(keyActions), endNow_(std::move(endNow)), services_(std::move(services)),
      traceProperties_(propertyTraceWanted()),
      handlerTimes_(HandlerTimes::wanted() ? std::make_unique<HandlerTimes>() : nullptr) {
    // From here on a request waits until the windows can take it.
    auto requests = services_.catchShutdownRequests();
    if (requests)
        shutdownRequests_ = std::move(*requests);
    else
        complain("korvane: " + requests.error());
    toolkit_ = services_.startToolkit();
}

Session::~Session() { finish(); }

void Session::attach(SessionWindows windows) {
    windows_ = std::move(windows);
    notices_ = services_.openUserNotices();
    portNotices = notices_.get();
    platform::setPortReportListener(&showPortReport);
    useConfiguredKeys();
    if (shutdownRequests_)
        shutdownRequests_->deliverTo([this](const platform::ShutdownRequest& request) { onShutdownRequest(request); });
}

// The store is listed once, so one that cannot be used is told once; then each action's value is
// read by its name. Each refused entry is told once, on standard error and, where the platform's
// user never sees that, as one notice.
void Session::useConfiguredKeys() {
    std::vector<std::string> complaints;
    const auto names = services_.settingNames("Keys");
    if (!names) complaints.push_back(names.error());
    const std::vector<std::string> entryNames = names ? *names : std::vector<std::string>();
    KeyTable keys = resolveKeyTable(
        keyActions_,
        [&](std::string_view name) -> std::optional<std::string> {
            if (!names) return std::nullopt;
            auto value = services_.lookupSetting("Keys", name);
            if (value) return *value;
            complaints.push_back(value.error());
            return std::nullopt;
        },
        entryNames);
    for (const std::string& line : complaints) complain(line);
    for (const std::string& line : keys.complaints) complain("korvane: " + line);
    complaints.insert(complaints.end(), keys.complaints.begin(), keys.complaints.end());
    windows_->setKeyBindings(std::move(keys.bindings));
    if (complaints.empty() || !notices_ || !notices_->wantsStartComplaints()) return;
    std::string body;
    for (const std::string& line : complaints) body += (body.empty() ? "" : "\n") + line;
    notices_->show({"Key settings not used as written", body, false});
}

// A request ends the program as closing the main window does: the message loop returns and the
// program ends itself, so the shut-down closes the port and puts its line back. Where the system
// ends the process as soon as we return, the program's end runs here and now.
void Session::onShutdownRequest(const platform::ShutdownRequest& request) {
    complain("korvane: " + request.what + ": ending as if the window were closed");
    if (request.endBeforeReturn) {
        endNow_();
        return;
    }
    toolkit_->runOnUiThread([this] {
        if (!windows_) return;
        windows_->closeStartWindow();
        // A runtime error's box waits for a click; once it has closed, the report ends the program.
        toolkit_->closeRuntimeBox();
    });
}

void Session::runHandler(std::uint32_t handler, const std::function<void()>& call) {
    if (!handlerTimes_) return call();
    const auto started = std::chrono::steady_clock::now();
    call();
    handlerTimes_->record(handler, std::chrono::steady_clock::now() - started);
}

void Session::textWritten(std::uint32_t windowId, std::uint32_t unitId, std::uint32_t property,
                          std::string_view gbk) {
    if (!traceProperties_) return;
    complain(propertyTraceLine(windowId, unitId, property, image::gbkToUtf8Lenient(gbk)));
}

void Session::finish() {
    if (handlerTimes_) handlerTimes_->print(stderr);
    handlerTimes_.reset();
    windows_.reset();
    // No request comes any more, so nothing is handed to the toolkit while it goes.
    shutdownRequests_.reset();
    platform::setPortReportListener(nullptr);
    portNotices = nullptr;
    notices_.reset();
    toolkit_.reset();
}

} // namespace corelib
