/*
 * Parses the command line into Options in one pass, and holds the usage text printed with errors
 * and for --help. A flag that takes a value consumes the next argument. A repeated flag overwrites
 * its earlier value. The first bad argument ends parsing with an error that names it. After the
 * loop, the one rule linking two options is checked.
 */
#include "options.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/linux/serial_devices.h"

namespace scoreboard_sim {

const char* const usageText =
    "Usage: korvane-scoreboard [--map N | --device PATH] [--seconds S] [--quiet] [--display]\n"
    "  --map N        make COM<N> open the pty for as long as this program runs (N is 1 to\n"
    "                 255); the settings file is not changed, and a second simulator on\n"
    "                 the same port is refused\n"
    "  --device PATH  read the serial line PATH (19200 baud, 8N1) instead of a pseudo-terminal\n"
    "  --seconds S    stop after S seconds and print a summary (0, the default: until stopped)\n"
    "  --quiet        print only the summary, not every frame\n"
    "  --display      show the board in a window (F11: full screen); the summary follows its closing\n"
    "  --help         show this text\n";

std::expected<Options, std::string> parseOptions(std::span<const char* const> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The lambda advances i past the value it takes, so the loop's own increment lands on the
        // next flag. A value-taking flag given last yields "needs a value".
        const auto value = [&]() -> std::expected<std::string_view, std::string> {
            if (i + 1 >= args.size()) return std::unexpected(std::string(arg) + " needs a value");
            return std::string_view(args[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--display") {
            options.display = true;
        } else if (arg == "--map") {
            const auto text = value();
            if (!text) return std::unexpected(text.error());
            // The same rule as the console's port names: 1 to 255, no sign, no leading zero.
            const auto port = platform::parsePortNumber(*text);
            if (!port) return std::unexpected("--map " + std::string(*text) + ": not a port number from 1 to 255");
            // parsePortNumber yields only 1 to 255, so mapPort stays 0 exactly when --map was not
            // given.
            options.mapPort = static_cast<int>(*port);
        } else if (arg == "--device") {
            const auto text = value();
            if (!text) return std::unexpected(text.error());
            // An empty path is refused because main reads an empty device as "open a
            // pseudo-terminal".
            if (text->empty()) return std::unexpected("--device needs a path");
            options.device = *text;
        } else if (arg == "--seconds") {
            const auto text = value();
            if (!text) return std::unexpected(text.error());
            // strtod needs a NUL-terminated string, and a string_view does not promise one.
            const std::string copy(*text);
            char* end = nullptr;
            const double seconds = std::strtod(copy.c_str(), &end);
            // Refuses an empty value, trailing text ("1.5s" leaves end at 's'), infinity or NaN,
            // and negatives; "1.5" passes.
            if (copy.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
                return std::unexpected("--seconds " + copy + ": not a number of seconds (0 runs until stopped)");
            options.seconds = seconds;
        } else {
            return std::unexpected("unknown argument " + std::string(arg));
        }
    }
    // Checked after the loop, so the two flags conflict in either order.
    if (options.mapPort != 0 && !options.device.empty())
        return std::unexpected(
            "--map and --device exclude each other: --map names a pseudo-terminal this program opens");
    return options;
}

} // namespace scoreboard_sim
