/*
 * Runs the image through the runtime's entry; when no runtime is found, or its entry returns
 * programRefused, the failure is reported and failureExit is returned.
 */
#include "launch.h"

#include "failure_report.h"
#include "runtime/program.h"
#include "runtime_search.h"

namespace launcher {

int launch(platform::ModuleSystem& modules, const void* image) {
    auto runtime = findRuntime(modules);
    if (!runtime) {
        reportFailure(modules, runtime.error());
        return failureExit;
    }
    if (runtime->entry(image) == runtime::programRefused) {
        reportFailure(modules, {runtime->file + ": the runtime refused the program"});
        return failureExit;
    }
    return 0;
}

} // namespace launcher
