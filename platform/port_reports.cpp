/*
 * Formats a port report as one line, writes and flushes it to standard error, then hands it to the
 * listener last set. The listener is held in an atomic, so it can be set on one thread while
 * reports run on another.
 */
#include "platform/port_reports.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
std::atomic<PortReportListener> currentListener{nullptr};
} // namespace

std::string PortReport::line() const {
    std::string text = event == Event::notOpened ? "cannot open " : "lost ";
    text += port;
    if (!device.empty()) text += " (" + device + ")";
    return text + ": " + reason;
}

void setPortReportListener(PortReportListener listener) { currentListener = listener; }

void reportPort(const PortReport& report) {
    std::fprintf(stderr, "%s\n", report.line().c_str());
    std::fflush(stderr);
    if (const auto listener = currentListener.load()) listener(report);
}

} // namespace platform
