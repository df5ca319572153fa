// Port reports shown where a desktop user sees them: a notification through the session bus,
// besides the line on standard error that the port functions print themselves.
#pragma once

#include <optional>
#include <string>

#include "platform/port_reports.h"

namespace corelib {

// The session bus as the environment names it: DBUS_SESSION_BUS_ADDRESS, else the socket "bus"
// in XDG_RUNTIME_DIR when there is one. Nothing else is tried: no bus is started for us, so a
// session without one costs nothing.
std::optional<std::string> sessionBusAddress();

// The notification's summary and body for a report. The body is escaped, since notification
// servers may read it as markup and a device path is the user's own text.
struct NotificationText {
    std::string summary;
    std::string body;
};
NotificationText notificationText(const platform::PortReport& report);

// While one exists, every port report is also sent as a desktop notification, without waiting
// for an answer. The bus is connected at the first report; without one, reports stay on standard
// error alone. Needs the QApplication for its whole life; one at a time.
class DesktopNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

private:
    static void notify(const platform::PortReport& report);
};

} // namespace corelib
