// korvane-image: looks into a program image, or an executable that carries one.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "image_source.h"
#include "reports.h"

namespace {

constexpr const char* usageText = "usage: korvane-image COMMAND FILE\n"
                                  "       korvane-image --help\n"
                                  "commands: sections libraries dll fixups forms extract verify\n"
                                  "FILE is a raw program image or an executable that carries one.\n";

constexpr std::string_view commands[] = {"sections", "libraries", "dll", "fixups", "forms", "extract", "verify"};

int refuse(const std::string& why) {
    std::fprintf(stderr, "korvane-image: %s\n%s", why.c_str(), usageText);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc != 3) return refuse("a command and a file are needed");
    const std::string command = argv[1];
    // An unknown command is refused before the file is looked at.
    if (std::ranges::find(commands, command) == std::end(commands)) return refuse("no command \"" + command + "\"");
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvane-image: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto image = inspector::findImage(file);
    if (!image) {
        std::fprintf(stderr, "korvane-image: %s\n", image.error().c_str());
        return 1;
    }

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
        result = inspector::verify(*image);
        if (result) std::cout << "well formed\n";
    } else { // extract
        std::cout.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
    }
    std::cout.flush();
    if (!result) {
        std::fprintf(stderr, "korvane-image: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
