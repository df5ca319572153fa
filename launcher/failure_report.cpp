#include "failure_report.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "error_box/error_box.h"
#include "platform/module_loader.h"

namespace launcher {
namespace {

constexpr const char* errorText = "Not found the kernel library or the kernel library is invalid!";
constexpr const char* errorCaption = "Error";
// Beside the launcher, loaded only on this path so that a normal start loads no window system.
constexpr const char* errorBoxLibrary = "korvane-error-box.so";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A box only on a platform someone can look at; on offscreen or another headless platform a
// box would wait for a click that never comes.
bool displayPresent() {
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) return true;
    const std::string_view name(platform);
    return name.starts_with("xcb") || name.starts_with("wayland");
}

void showBox() {
    auto dir = platform::executableDirectory();
    if (!dir) return;
    auto module = platform::Module::load(*dir / errorBoxLibrary);
    if (!module) return;
    auto show = reinterpret_cast<ShowErrorBox>(module->symbol(showErrorBoxName));
    if (show) show(errorCaption, errorText, failureExit);
}

} // namespace

void reportFailure() {
    std::fprintf(stderr, "%s: %s\n", errorCaption, errorText);
    std::fflush(stderr);
    if (displayPresent()) showBox();
}

} // namespace launcher
