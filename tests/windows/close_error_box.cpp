// Waits for the launcher's error box, checks what it says and closes it with its OK button, as a
// user would; for a test that runs the launcher under Wine and reads its exit status.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "message_box_window.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: close_error_box\nWaits up to 30 s for the launcher's error box, checks what it says "
                  "and clicks its OK button.");
        return 0;
    }
    if (argc != 1) {
        std::fputs("usage: close_error_box\n", stderr);
        return 2;
    }
    using namespace message_box_window;
    for (int waited = 0; waited < 600; ++waited) { // 30 s
        if (HWND window = shownWindowCaptioned("Error")) {
            const Box box = readBox(window);
            clickOk(window);
            const std::vector<std::string> expected{"Not found the kernel library or the kernel library is invalid!"};
            if (box.statics != expected || box.buttons != std::vector<std::string>{"OK"} || !box.icon) {
                std::fprintf(stderr, "close_error_box: the box said \"%s\" (%zu texts, %zu buttons, icon %d)\n",
                             box.statics.empty() ? "" : box.statics.front().c_str(), box.statics.size(),
                             box.buttons.size(), box.icon);
                return 1;
            }
            std::puts("close_error_box: closed the box");
            return 0;
        }
        Sleep(50);
    }
    std::fputs("close_error_box: no box captioned Error showed\n", stderr);
    return 1;
}
