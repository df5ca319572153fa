// korvane-image: looks into a program image, or a Linux or Windows executable that carries one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "image_source.h"
#include "platform/regular_file.h"
#include "reports.h"

namespace {

// Printed whole to standard output for --help, and after the reason for every argument error on
// standard error (see refuse).
constexpr const char* usageText =
    "Usage: korvane-image COMMAND FILE\n"
    "  or:  korvane-image --help\n"
    "\n"
    "FILE is a raw program image, or a Linux or Windows executable that carries one\n"
    "(korvane-timer or korvane-timer.exe).\n"
    "\n"
    "  sections   each section: header and data offsets, flags, sizes, fixup count\n"
    "  libraries  the runtime libraries the program names, with versions and ids\n"
    "  dll        the DLL-command table: library and function of each command\n"
    "  fixups     every place the loader patches, with its kind and value\n"
    "  forms      the windows and their controls: names, geometry, events\n"
    "  extract    the raw image, on standard output\n"
    "  verify     everything the runtime checks before it runs the image; exit 0 and\n"
    "             \"well formed\", or exit 1 with a message naming offset and field\n"
    "\n"
    "Exit codes: 0 done, 1 the file cannot be read or the image is damaged, 2 bad arguments.\n";

// Far above any executable the build makes, debugging data included; a bigger file is not ours.
constexpr std::size_t fileSizeLimit = std::size_t{64} << 20;

// The dispatch in main needs one branch for each entry here; "extract" has no test of its own and
// is reached by the final else.
constexpr std::string_view commands[] = {"sections", "libraries", "dll", "fixups", "forms", "extract", "verify"};

// Argument errors only: exit code 2, unlike an unreadable file or damaged image, which exits 1
// without the usage text.
int refuse(const std::string& why) {
    std::fprintf(stderr, "korvane-image: %s\n%s", why.c_str(), usageText);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Help counts only as the single argument; "--help FILE" is refused below as an unknown
    // command.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc != 3) return refuse("a command and a file are needed");
    const std::string command = argv[1];
    // An unknown command is refused before the file is looked at.
    if (std::ranges::find(commands, command) == std::end(commands)) return refuse("no command \"" + command + "\"");
    // Read the way the runtime reads a file it is given: a pipe or a device is refused unopened.
    const auto bytes = platform::readRegularFile(argv[2], fileSizeLimit);
    // Two ways to fail: an error from the read, which carries its own message, or a successful
    // read with an empty result, which is reported as "no such file".
    if (!bytes || !*bytes) {
        std::fprintf(stderr, "korvane-image: cannot read %s: %s\n", argv[2],
                     bytes ? "no such file" : bytes.error().c_str());
        return 1;
    }
    // A view of the bytes as unsigned, with no copy: the buffer stays owned by `bytes`, which
    // lives until main returns.
    const std::span file(reinterpret_cast<const std::uint8_t*>((*bytes)->data()), (*bytes)->size());
    // Yields the program image's own bytes, taken from the raw file or from inside an executable;
    // every command, extract included, works on these and not on the whole file.
    auto image = inspector::findImage(file);
    if (!image) {
        std::fprintf(stderr, "korvane-image: %s\n", image.error().c_str());
        return 1;
    }

    // A default-constructed expected<void> holds success, so extract, which never assigns it, ends
    // with exit 0.
    std::expected<void, std::string> result;
    if (command == "sections")
        result = inspector::listSections(*image, std::cout);
    else if (command == "libraries")
        result = inspector::listLibraries(*image, std::cout);
    else if (command == "dll")
        result = inspector::listDllCommands(*image, std::cout);
    else if (command == "fixups")
        result = inspector::listFixups(*image, std::cout);
    else if (command == "forms")
        result = inspector::listForms(*image, std::cout);
    else if (command == "verify") {
        // Nothing goes to standard output on failure; the message goes to standard error below.
        result = inspector::verify(*image);
        if (result) std::cout << "well formed\n";
    } else { // extract
        // The image bytes unchanged, with no newline added, so the output can be redirected
        // straight to a file.
        std::cout.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
    }
    // A report that fails partway may already have written lines; these reach standard output
    // before the error goes to standard error.
    std::cout.flush();
    if (!result) {
        std::fprintf(stderr, "korvane-image: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
