// korvane-ports: which device each COM number opens, and the [Ports] entries that choose them.
#include "port_list.h"

#include "platform/linux/device_path.h"
#include "platform/linux/serial_devices.h"
#include "platform/linux/settings_editor.h"
#include "platform/linux/settings_file.h"
#include "platform/linux/temporary_ports.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed only for --help or -h; argument errors name the mistake and refer the user to --help
// (usageError).
constexpr const char* usageText =
    "Usage: korvane-ports list\n"
    "  or:  korvane-ports map N DEVICE\n"
    "  or:  korvane-ports unmap N\n"
    "\n"
    "  list          every COM number that leads somewhere: its device, the stable\n"
    "                /dev/serial/by-id/ name where there is one, and whether the console\n"
    "                could open it now (ok, missing, no access, busy); FROM says where\n"
    "                the device comes from: [Ports], default, or temporary:PID, a mapping\n"
    "                that lasts as long as process PID (korvane-scoreboard --map) and comes\n"
    "                before [Ports]\n"
    "  map N DEVICE  make COMN open DEVICE (an absolute path), in [Ports] of the settings file\n"
    "  unmap N       remove COMN from [Ports]: it opens /dev/ttyS<N-1> again\n"
    "\n"
    "N is 1 to 255. The settings file is ${XDG_CONFIG_HOME:-$HOME/.config}/Brevon/Qel.conf;\n"
    "only the COMN entry changes, everything else in it stays as it is.\n";

// Exit 2 for wrong arguments; failure() below exits 1 for a problem met while doing the work.
int usageError(const std::string& message) {
    std::fprintf(stderr, "korvane-ports: %s (see korvane-ports --help)\n", message.c_str());
    return 2;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "korvane-ports: %s\n", message.c_str());
    return 1;
}

// Returns nothing for text that is not a port number; main reports this as outside 1 to 255.
std::optional<unsigned> portArgument(std::string_view text) { return platform::parsePortNumber(text); }

// With no settings directory, the load stands in as an empty success, so the listing still shows
// defaults and temporary mappings; an unreadable or unusable file stops it with exit 1.
int list() {
    const auto file = platform::settingsFile();
    const auto load = file ? platform::readSettingsFile(*file) : platform::SettingsLoad(std::nullopt);
    // The console would open no port at all with such a file, so nothing listed would be true.
    if (!load) return failure(load.error());
    // The console reads such a directory as empty; so does the list, after saying so.
    if (const auto problem = platform::temporaryPortDirectoryProblem())
        std::fprintf(stderr, "korvane-ports: %s\n", problem->c_str());
    // Read after the directory warning above; an error here still ends the listing with exit 1.
    const auto temporary = platform::liveTemporaryPorts();
    if (!temporary) return failure(temporary.error());
    // A missing settings file reads as empty text, so listPorts sees no [Ports] entries.
    std::fputs(ports::formatRows(ports::listPorts(load->value_or(""), *temporary)).c_str(), stdout);
    return 0;
}

// The file's entry does not count while a temporary mapping of the port lives: say so.
void noteTemporaryMapping(unsigned port) {
    // Prints only when the lookup succeeds and finds a live mapping; a failed lookup is silent,
    // because the map or unmap has already been done.
    const auto live = platform::liveTemporaryPort(port);
    if (live && *live)
        std::printf("note: COM%u opens %s for as long as process %ld runs (a temporary mapping)\n", port,
                    (*live)->device.c_str(), static_cast<long>((*live)->owner));
}

// The device path was already checked by isUsableDevicePath in main; only the key COM<port> (for
// example "COM3") in [Ports] is written.
int map(unsigned port, const std::string& device) {
    const auto file = platform::settingsFile();
    if (!file) return failure("no settings directory: set HOME or XDG_CONFIG_HOME");
    const auto key = "COM" + std::to_string(port);
    if (auto done = platform::changeSetting(*file, "Ports", key, device); !done) return failure(done.error());
    // The state comes from probing the device after the write, so a device that is missing or busy
    // is still mapped; it is only reported.
    std::printf("COM%u -> %s (%s) in %s\n", port, device.c_str(), ports::deviceState(device).c_str(), file->c_str());
    noteTemporaryMapping(port);
    return 0;
}

// Reads the file before changing it, so a port with no entry leaves the file untouched; a read
// error aborts with "nothing changed".
int unmap(unsigned port) {
    const auto file = platform::settingsFile();
    if (!file) return failure("no settings directory: set HOME or XDG_CONFIG_HOME");
    const auto key = "COM" + std::to_string(port);
    const auto before = platform::readSettingsFile(*file);
    if (!before) return failure(before.error() + "; nothing changed");
    if (!*before || !platform::findSetting(**before, "Ports", key)) {
        // The default device is numbered from zero: COM1 opens /dev/ttyS0 and COM255 opens
        // /dev/ttyS254.
        std::printf("COM%u was not mapped; it opens /dev/ttyS%u\n", port, port - 1);
        return 0;
    }
    // A nullopt value removes the key instead of writing an empty one.
    if (auto done = platform::changeSetting(*file, "Ports", key, std::nullopt); !done) return failure(done.error());
    std::printf("COM%u unmapped; it opens /dev/ttyS%u\n", port, port - 1);
    noteTemporaryMapping(port);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // --help anywhere among the arguments wins over everything else, even after a complete
    // command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") return std::fputs(usageText, stdout), 0;
    if (args.empty()) return usageError("a command is needed");

    const auto& command = args[0];
    if (command == "list") {
        if (args.size() != 1) return usageError("list takes no arguments");
        return list();
    }
    if (command == "map" || command == "unmap") {
        // The count includes the command itself: map N DEVICE is 3 arguments, unmap N is 2.
        const std::size_t wanted = command == "map" ? 3 : 2;
        if (args.size() != wanted) return usageError(command + (wanted == 3 ? " needs N and DEVICE" : " needs N"));
        const auto port = portArgument(args[1]);
        if (!port) return usageError("not a port number from 1 to 255: \"" + args[1] + "\"");
        // unmap returns before the device check, since only map has a third argument to check.
        if (command == "unmap") return unmap(*port);
        if (!platform::isUsableDevicePath(args[2]))
            return usageError("not an absolute device path without blanks: \"" + args[2] + "\"");
        return map(*port, args[2]);
    }
    return usageError("unknown command \"" + command + "\"");
}
