// What each COM number leads to: the rows of `korvane-ports list`.
#pragma once

#include "platform/settings_text.h"
#include "platform/linux/temporary_ports.h"

#include <functional>
#include <string>
#include <vector>

namespace ports {

struct PortRow {
    unsigned port = 0;
    std::string device;       // as the settings name it, or the default
    bool mapped = false;      // from [Ports] rather than the default
    pid_t temporaryOwner = 0; // a live temporary mapping of this process, which comes first
    std::string stableName;   // the /dev/serial/by-id/ name of the same device, or empty
    std::string state;        // "ok", "missing", "no access (join group dialout)", "busy", or why it is refused
};

// Every number from 1 to 255 that leads somewhere: its live temporary mapping, its [Ports] entry
// (usable or not), or the default /dev/ttyS<n-1> where that device exists and answers.
// `settings` must be usable.
std::vector<PortRow> listPorts(const std::string& settingsText, const std::vector<platform::TemporaryPort>& temporary,
                               const std::string& byIdDirectory = "/dev/serial/by-id");

// The state word for one device, as the console's port open would meet it.
std::string deviceState(const std::string& device);

// The by-id name whose target is `device`, or empty.
std::string stableNameOf(const std::string& device, const std::string& byIdDirectory);

// The rows as aligned text lines.
std::string formatRows(const std::vector<PortRow>& rows);

} // namespace ports
