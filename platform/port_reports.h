// What the port functions tell the user: a port that did not open, and one lost while in use (a
// read or write found the device gone). Both go to standard error as one line; a listener that
// the runtime installs shows them on the desktop as well, where a user started from the menu
// sees them.
#pragma once

#include <string>

namespace platform {

struct PortReport {
    enum class Event { notOpened, lost };
    Event event;
    std::string port;   // "COM3", or the name given, made printable and quoted, when it is no port
    std::string device; // empty when the name led to no device
    std::string reason; // "busy", "missing", "the device went away (Input/output error)", ...

    // "cannot open COM3 (/dev/ttyUSB0): busy", "lost COM3 (/dev/ttyUSB0): ..."
    std::string line() const;
};

// Called on the thread of the call that failed, after the line is on standard error. It must not
// wait: that thread is usually the one that runs the windows.
using PortReportListener = void (*)(const PortReport& report);

// One listener at a time; null for none.
void setPortReportListener(PortReportListener listener);

// Prints the report's line on standard error and hands the report to the listener.
void reportPort(const PortReport& report);

} // namespace platform
