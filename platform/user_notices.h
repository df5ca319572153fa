// Notices shown where a user looks who never sees standard error: a desktop notification on
// Linux, a balloon from the notification area on Windows. Showing one never waits for the
// system that displays it.
#pragma once

#include <memory>
#include <string>

#include "port_reports.h"

namespace platform {

struct Notice {
    std::string title; // UTF-8, plain text
    std::string body;  // UTF-8, plain text; the platform escapes what its display would read as markup
    bool urgent = false;
};

// "Serial port COM3 was lost" / "COM3 (/dev/ttyUSB0): the device went away (...)".
Notice noticeFor(const PortReport& report);

class UserNotices {
public:
    virtual ~UserNotices() = default;

    // From any thread.
    virtual void show(const Notice& notice) = 0;

    // Whether what the program says about its settings at start should also be shown this way:
    // where a program started from the menu has no standard error worth the name.
    virtual bool wantsStartComplaints() const = 0;
};

// Until it is destroyed, notices go to the platform's display. Nothing is connected before the
// first notice.
std::unique_ptr<UserNotices> openUserNotices();

} // namespace platform
