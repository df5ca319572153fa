// The executable's start: find the runtime library, ask it for its image-loading entry and hand
// it the program. Nothing here knows windows.
#include "app/embedded_program.h"
#include "failure_report.h"
#include "runtime/program.h"
#include "runtime_search.h"

int main() {
    auto runtime = launcher::findRuntime();
    if (!runtime) {
        launcher::reportFailure(runtime.error());
        return launcher::failureExit;
    }
    if (runtime->entry(&app::program()) == runtime::programRefused) {
        launcher::reportFailure({runtime->file.string() + ": the runtime refused the program"});
        return launcher::failureExit;
    }
    // A program that ran ends the process itself; should the entry return, that is a normal end.
    return 0;
}
