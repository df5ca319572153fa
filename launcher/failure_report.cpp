#include "failure_report.h"

#include <cstdio>

#include "error_box/error_box.h"
#include "platform/linux/display_environment.h"
#include "platform/linux/module_loader.h"

namespace launcher {
namespace {

constexpr const char* errorText = "Not found the kernel library or the kernel library is invalid!";
constexpr const char* errorCaption = "Error";
// Beside the launcher, loaded only on this path so that a normal start loads no window system.
constexpr const char* errorBoxLibrary = "korvane-error-box.so";

void showBox() {
    auto dir = platform::executableDirectory();
    if (!dir) return;
    auto module = platform::Module::load(*dir / errorBoxLibrary);
    if (!module) return;
    auto show = reinterpret_cast<ShowErrorBox>(module->symbol(showErrorBoxName));
    if (show) show(errorCaption, errorText, failureExit);
}

} // namespace

void reportFailure(const std::vector<std::string>& tried) {
    for (const auto& place : tried) std::fprintf(stderr, "korvane: tried %s\n", place.c_str());
    std::fprintf(stderr, "%s: %s\n", errorCaption, errorText);
    std::fflush(stderr);
    // A box only where someone can look at it.
    if (platform::screenPresent()) showBox();
}

} // namespace launcher
