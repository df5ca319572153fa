// Writes the program image the executable carries. Run by the build.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/program_image_declaration.h"

int main(int argc, char** argv) {
    constexpr const char* usage = "usage: korvane-image-writer OUTPUT\n"
                                  "Writes the program image the executable carries to the file OUTPUT.\n";
    // Help goes to standard output with exit 0; bad use goes to standard error with exit 2, and a
    // failed build or write of the image exits 1.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // An option is never taken for a file name.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    auto bytes = app::writeApplicationImage();
    if (!bytes) {
        std::fprintf(stderr, "korvane-image-writer: %s\n", bytes.error().c_str());
        return 1;
    }
    // Truncating means a shorter image leaves no tail of an older, longer file.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // A stream that failed to open ignores the write and stays failed, so this one check covers
    // both the open and the write.
    if (!out) {
        std::fprintf(stderr, "korvane-image-writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
