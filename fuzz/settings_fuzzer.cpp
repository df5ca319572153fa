// The settings file and the port-name rules over arbitrary bytes, and the editor on the same text.
//
// Input: one selector byte, the text typed into the port-number box up to the first LF, then the
// bytes of Qel.conf. Promises checked:
// - a port opens only as COM1..COM255, and only on an absolute device path: the [Ports] entry as
//   the reader finds it, or /dev/ttyS<n-1> when there is none;
// - a text the reader refuses names no device at all;
// - after setting an entry the reader finds exactly the value set, only bytes inside one line
//   changed or one entry (or section) was added, and setting it again changes nothing;
// - after removing an entry the reader finds none, and the other lines are kept in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/finding.h"
#include "platform/linux/device_path.h"
#include "platform/linux/serial_devices.h"
#include "platform/settings_text.h"

using fuzzing::requireHolds;

namespace {

struct Target {
    std::string_view section;
    std::string_view key;
};

constexpr Target targets[] = {
    {"Ports", "COM3"},      {"ports", "com3"},   {"Install", "Path"}, {"Keys", "F1"},
    {"New Section", "Key"}, {"Ports", "COM255"}, {" bad", "x"},       {"Ports", "a=b"},
};

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        out.push_back(text.substr(0, eol == std::string_view::npos ? text.size() : eol + 1));
        text.remove_prefix(out.back().size());
    }
    return out;
}

void checkPort(std::string_view typed, const platform::SettingsLoad& settings) {
    const std::string path = "//./COM" + std::string(typed);
    const auto port = platform::parseComPortName(path);
    if (!port) return;
    requireHolds(*port >= 1 && *port <= 255, "a port number is 1..255");
    requireHolds(typed == std::to_string(*port), "only the plain decimal number names a port");
    const auto device = platform::deviceForPort(*port, settings);
    if (!settings) {
        requireHolds(!device, "an unusable settings file names no device");
        return;
    }
    if (!device) {
        requireHolds(!device.error().empty(), "a refused port says why");
        return;
    }
    requireHolds(platform::isUsableDevicePath(device->path), "a device path is absolute, without blanks");
    const auto entry = *settings ? platform::findSetting(**settings, "Ports", "COM" + std::to_string(*port))
                                 : std::optional<std::string>();
    if (entry)
        requireHolds(device->mapped && device->path == *entry, "a mapped port opens its entry");
    else
        requireHolds(!device->mapped && device->path == "/dev/ttyS" + std::to_string(*port - 1),
                     "an unmapped port opens /dev/ttyS<n-1>");
}

void checkSet(std::string_view text, Target target, std::string_view value) {
    const auto changed = platform::withSetting(text, target.section, target.key, value);
    if (!changed) {
        requireHolds(!changed.error().empty(), "a refused change says why");
        return;
    }
    const std::string& after = *changed;
    requireHolds(platform::findSetting(after, target.section, target.key) == std::string(value),
                 "the value set is the value read");
    const auto again = platform::withSetting(after, target.section, target.key, value);
    requireHolds(again && *again == after, "setting the same value again changes nothing");
    if (after.size() <= platform::settingsSizeLimit)
        requireHolds(!platform::settingsTextProblem(after), "the editor writes acceptable text");

    // Outside the differing middle everything is the old bytes; the old middle lies inside one line.
    std::size_t prefix = 0;
    while (prefix < text.size() && prefix < after.size() && text[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < text.size() - prefix && suffix < after.size() - prefix &&
           text[text.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const auto oldMiddle = text.substr(prefix, text.size() - prefix - suffix);
    requireHolds(oldMiddle.find('\n') == std::string_view::npos, "no other line is changed");
}

void checkRemove(std::string_view text, Target target) {
    const std::string after = platform::withoutSetting(text, target.section, target.key);
    requireHolds(!platform::findSetting(after, target.section, target.key), "a removed key is gone");
    // The lines left are the old lines, in order, with nothing added; a byte order mark stays first.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const bool marked = text.starts_with(mark);
    requireHolds(std::string_view(after).starts_with(mark) == marked, "the byte order mark is kept");
    const auto before = lines(marked ? text.substr(mark.size()) : text);
    std::size_t at = 0;
    for (const auto line : lines(std::string_view(after).substr(marked ? mark.size() : 0))) {
        while (at < before.size() && before[at] != line) ++at;
        requireHolds(at < before.size(), "removing keeps the other lines as they were");
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto eol = rest.find('\n');
    const auto typed = rest.substr(0, eol);
    const auto fileBytes = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);

    const auto settings = platform::settingsFromBytes(fileBytes);
    if (!settings) requireHolds(!settings.error().empty(), "a refused file says why");
    checkPort(typed, settings);
    checkPort(typed, std::nullopt);
    if (!settings) return 0;

    const Target target = targets[selector % std::size(targets)];
    if (selector & 0x80)
        checkRemove(fileBytes, target);
    else
        checkSet(fileBytes, target, (selector & 0x40) ? typed : std::string_view("/dev/ttyUSB0"));
    return 0;
}
