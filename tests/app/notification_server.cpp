// A desktop notification server for the tests: it owns org.freedesktop.Notifications on the
// session bus it is given (DBUS_SESSION_BUS_ADDRESS) and answers every Notify with a new id, so
// a notification travels the bus as on a desktop, where dbus-monitor can read it. Prints
// "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdio>

namespace {

class Server final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Notify"))
            return connection.send(message.createReply(QVariant::fromValue(++lastId_)));
        if (message.member() == QLatin1String("GetCapabilities"))
            return connection.send(message.createReply(QStringList{QStringLiteral("body")}));
        return false;
    }

private:
    uint lastId_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Server server;
    if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notification-server: cannot serve on the session bus\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
