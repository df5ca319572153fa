#include "platform/user_notices.h"

namespace platform {

Notice noticeFor(const PortReport& report) {
    const bool lost = report.event == PortReport::Event::lost;
    Notice notice;
    notice.title = "Serial port " + report.port + (lost ? " was lost" : " did not open");
    notice.body = report.port;
    if (!report.device.empty()) notice.body += " (" + report.device + ")";
    notice.body += ": " + report.reason;
    // A scoreboard lost in the middle of a game stays on the screen until someone has seen it.
    notice.urgent = lost;
    return notice;
}

} // namespace platform
