/*
 * Builds one row for each COM number from 1 to 255 that leads somewhere, and lays the rows out as
 * an aligned table. For each number, deviceForPort picks the device from the temporary mappings,
 * the [Ports] entry or the default; the row then gets a state from probing the device and a stable
 * name from the by-id directory. A default row is dropped unless its device node exists and the
 * probe does not call it missing, while mapped and temporary rows are always kept. formatRows
 * sizes each column to its widest value, headers included.
 */
#include "port_list.h"

#include "platform/linux/serial_claim.h"
#include "platform/linux/serial_devices.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace ports {

std::string deviceState(const std::string& device) {
    // probeDevice gives a failure only when the open would fail; no failure means "ok".
    const auto failure = platform::probeDevice(device);
    return failure ? platform::describeDeviceFailure(device, *failure) : "ok";
}

std::string stableNameOf(const std::string& device, const std::string& byIdDirectory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Canonical paths are compared, so a by-id link to ../../ttyUSB0 matches a device given as
    // /dev/ttyUSB0, or as another link to it.
    const auto target = fs::canonical(device, ec);
    if (ec) return {};
    std::vector<std::string> names;
    // An unreadable or absent directory sets `ec` and iterates nothing, so the result is then
    // empty.
    for (const auto& entry : fs::directory_iterator(byIdDirectory, ec)) {
        std::error_code entryEc;
        // Entries that cannot be resolved, such as dangling links, set entryEc and are skipped.
        if (fs::canonical(entry.path(), entryEc) == target && !entryEc) names.push_back(entry.path().string());
    }
    if (names.empty()) return {};
    std::sort(names.begin(), names.end()); // the same name every time when a device has several
    return names.front();
}

std::vector<PortRow> listPorts(const std::string& settingsText, const std::vector<platform::TemporaryPort>& temporary,
                               const std::string& byIdDirectory) {
    // The caller's text is wrapped as a loaded settings file, so deviceForPort reads it like the
    // console would.
    const platform::SettingsLoad settings = settingsText;
    std::vector<PortRow> rows;
    for (unsigned port = 1; port <= 255; ++port) {
        const auto device = platform::deviceForPort(port, settings, temporary);
        PortRow row;
        row.port = port;
        // No device despite usable text means the [Ports] entry itself was refused; the row shows
        // the entry's raw value and stays marked as mapped.
        if (!device) {
            // Only a [Ports] entry can be refused here: the text itself was usable.
            row.device = platform::findSetting(settingsText, "Ports", "COM" + std::to_string(port)).value_or("");
            row.mapped = true;
            row.state = "refused: not an absolute device path";
            rows.push_back(std::move(row));
            continue;
        }
        row.device = device->path;
        row.mapped = device->mapped;
        row.temporaryOwner = device->temporaryOwner;
        if (!row.mapped && !row.temporaryOwner) {
            // A default leads somewhere only when its device node exists and has hardware behind it.
            struct stat st {};
            // No device node at all: the default leads nowhere and gets no row.
            if (::stat(row.device.c_str(), &st) != 0) continue;
            row.state = deviceState(row.device);
            if (row.state.starts_with("missing")) continue;
        } else {
            row.state = deviceState(row.device);
        }
        row.stableName = stableNameOf(row.device, byIdDirectory);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string formatRows(const std::vector<PortRow>& rows) {
    const auto origin = [](const PortRow& row) -> std::string {
        if (row.temporaryOwner) return "temporary:" + std::to_string(row.temporaryOwner);
        return row.mapped ? "[Ports]" : "default";
    };
    // The starting widths are those of the headers "DEVICE" and "STABLE NAME" and of the word
    // "default"; a "temporary:12345" origin widens FROM to 15.
    std::size_t deviceWidth = 6, stableWidth = 11, originWidth = 7;
    for (const auto& row : rows) {
        originWidth = std::max(originWidth, origin(row).size());
        deviceWidth = std::max(deviceWidth, row.device.size());
        // An empty stable name counts as one character, the width of the "-" printed in its place.
        stableWidth = std::max(stableWidth, row.stableName.empty() ? 1 : row.stableName.size());
    }
    auto pad = [](std::string s, std::size_t width) {
        // Pads with blanks but never cuts, so a value is never shortened; each column also gets
        // two blanks of gap. PORT is a fixed 7, enough for "COM255".
        s.resize(std::max(s.size(), width), ' ');
        return s;
    };
    std::string out = pad("PORT", 7) + pad("DEVICE", deviceWidth + 2) + pad("FROM", originWidth + 2) +
                      pad("STABLE NAME", stableWidth + 2) + "STATE\n";
    for (const auto& row : rows) {
        out += pad("COM" + std::to_string(row.port), 7) + pad(row.device, deviceWidth + 2) +
               pad(origin(row), originWidth + 2) + pad(row.stableName.empty() ? "-" : row.stableName, stableWidth + 2) +
               row.state + "\n";
    }
    return out;
}

} // namespace ports
