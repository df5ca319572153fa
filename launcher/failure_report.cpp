/*
 * Lists each failed place on standard error, then the fixed caption and text, then asks the module
 * system to show them in a box, with failureExit as the exit code when no display is available.
 */
#include "failure_report.h"

#include <cstdio>

namespace launcher {

void reportFailure(platform::ModuleSystem& modules, const std::vector<std::string>& tried) {
    for (const auto& place : tried) std::fprintf(stderr, "korvane: tried %s\n", place.c_str());
    std::fprintf(stderr, "%s: %s\n", errorCaption, errorText);
    std::fflush(stderr);
    modules.showFailure(errorCaption, errorText, failureExit);
}

} // namespace launcher
