/*
 * Sends each port report that the platform layer hands to a listener as a desktop notification
 * over a named session-bus connection. The constructor registers the static notify as that
 * listener and the destructor removes it; notify connects lazily through connectOnce, whose state
 * lives in one mutex-guarded Bus, then sends a Notify call without awaiting a reply.
 */
#include "desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace corelib {
namespace {

// The name lets notify reach the same bus link without keeping a QDBusConnection object, and lets
// the destructor drop it by name.
constexpr const char* connectionName = "korvane-notifications";

struct Bus {
    std::mutex mutex;
    bool tried = false;
    bool connected = false;
};
Bus bus;

// Connected once, at the first report; false when there is no bus to reach.
bool connectOnce() {
    std::lock_guard lock(bus.mutex);
    if (bus.tried) return bus.connected;
    // Set before the address is looked up, so a session without a bus is probed once per notifier,
    // not at every report.
    bus.tried = true;
    const auto address = sessionBusAddress();
    if (!address) return false;
    bus.connected = QDBusConnection::connectToBus(QString::fromStdString(*address), connectionName).isConnected();
    return bus.connected;
}

} // namespace

DesktopNotifier::DesktopNotifier() { platform::setPortReportListener(&DesktopNotifier::notify); }

DesktopNotifier::~DesktopNotifier() {
    platform::setPortReportListener(nullptr);
    std::lock_guard lock(bus.mutex);
    // Resetting tried lets a later notifier connect afresh.
    if (bus.tried) QDBusConnection::disconnectFromBus(connectionName);
    bus.tried = bus.connected = false;
}

void DesktopNotifier::notify(const platform::PortReport& report) {
    if (!connectOnce()) return;
    const auto text = notificationText(report);
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    // A scoreboard lost in the middle of a game stays on the screen until someone has seen it.
    hints.insert("urgency", QVariant::fromValue<uchar>(report.event == platform::PortReport::Event::lost ? 2 : 1));
    hints.insert("desktop-entry", QStringLiteral("korvane-timer"));
    // The arguments follow the Notify signature: replaces-id 0 asks for a new notification, the
    // empty list adds no actions, and -1 leaves the expiry to the server.
    call << QStringLiteral("korvane-timer") << 0u << QStringLiteral("korvane-timer")
         << QString::fromStdString(text.summary) << QString::fromStdString(text.body) << QStringList() << hints << -1;
    // Not waiting for the answer: a slow notification server must not hold up the clocks.
    QDBusConnection(connectionName).send(call);
}

std::optional<std::string> sessionBusAddress() {
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named) return std::string(named);
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || *runtimeDir != '/') return std::nullopt;
    const std::string socket = std::string(runtimeDir) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    // The address syntax escapes every byte outside a small safe set.
    std::string escaped;
    for (const unsigned char c : socket) {
        // Example: a space in the runtime directory becomes "%20"; hex holds those three
        // characters plus the terminating null.
        if (std::isalnum(c) || std::string_view("-_/.\\*").find(static_cast<char>(c)) != std::string_view::npos) {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            escaped += hex;
        }
    }
    return "unix:path=" + escaped;
}

NotificationText notificationText(const platform::PortReport& report) {
    const bool lost = report.event == platform::PortReport::Event::lost;
    NotificationText text;
    text.summary = "Serial port " + report.port + (lost ? " was lost" : " did not open");
    std::string body = report.port;
    if (!report.device.empty()) body += " (" + report.device + ")";
    body += ": " + report.reason;
    // Only the body is escaped; the summary goes out as built.
    text.body = QString::fromStdString(body).toHtmlEscaped().toStdString();
    return text;
}

} // namespace corelib
