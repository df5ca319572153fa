#include "desktop_notices.h"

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

namespace platform {
namespace {

constexpr const char* connectionName = "korvane-notifications";

// Sends without waiting for an answer: a slow notification server must not hold up the clocks.
// Needs the application object for its whole life.
class DesktopNotices final : public UserNotices {
public:
    ~DesktopNotices() override {
        std::lock_guard lock(mutex_);
        if (tried_) QDBusConnection::disconnectFromBus(connectionName);
    }

    void show(const Notice& notice) override {
        if (!connectOnce()) return;
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                           "/org/freedesktop/Notifications",
                                                           "org.freedesktop.Notifications", "Notify");
        QVariantMap hints;
        hints.insert("urgency", QVariant::fromValue<uchar>(notice.urgent ? 2 : 1));
        hints.insert("desktop-entry", QStringLiteral("korvane-timer"));
        call << QStringLiteral("korvane-timer") << 0u << QStringLiteral("korvane-timer")
             << QString::fromStdString(notice.title) << QString::fromStdString(escapedForMarkup(notice.body))
             << QStringList() << hints << -1;
        QDBusConnection(connectionName).send(call);
    }

    // A desktop user's settings file is edited in a terminal, which shows standard error.
    bool wantsStartComplaints() const override { return false; }

private:
    // Connected once, at the first notice; false when there is no bus to reach.
    bool connectOnce() {
        std::lock_guard lock(mutex_);
        if (tried_) return connected_;
        tried_ = true;
        const auto address = sessionBusAddress();
        if (!address) return false;
        connected_ = QDBusConnection::connectToBus(QString::fromStdString(*address), connectionName).isConnected();
        return connected_;
    }

    std::mutex mutex_;
    bool tried_ = false;
    bool connected_ = false;
};

} // namespace

std::unique_ptr<UserNotices> openUserNotices() { return std::make_unique<DesktopNotices>(); }

std::string escapedForMarkup(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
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

} // namespace platform
