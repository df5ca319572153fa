// Notices as desktop notifications through the session bus (QtDBus). A library of its own, so
// that only the runtime library links Qt for it and the launcher never does.
#pragma once

#include <optional>
#include <string>

#include "platform/user_notices.h"

namespace platform {

// The session bus as the environment names it: DBUS_SESSION_BUS_ADDRESS, else the socket "bus"
// in XDG_RUNTIME_DIR when there is one. Nothing else is tried: no bus is started for us, so a
// session without one costs nothing.
std::optional<std::string> sessionBusAddress();

// Notification servers may read the body as markup, and a device path is the user's own text.
std::string escapedForMarkup(const std::string& text);

} // namespace platform
