// Writes the program image the executable carries. Run by the build.
#include <cstdio>
#include <fstream>

#include "app/program_image_declaration.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: korvane-image-writer OUTPUT\n", stderr);
        return 2;
    }
    auto bytes = app::writeApplicationImage();
    if (!bytes) {
        std::fprintf(stderr, "korvane-image-writer: %s\n", bytes.error().c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
        std::fprintf(stderr, "korvane-image-writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
