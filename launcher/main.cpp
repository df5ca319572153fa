// The executable: the launcher with the program it hands to the runtime library.
#include "app/embedded_program.h"
#include "launch.h"
#include "platform/module_system.h"

int main() {
    auto& modules = platform::systemModules();
    platform::endProcess(launcher::launch(modules, &app::program()));
}
