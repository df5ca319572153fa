#include "start_up.h"

#include <cfenv>

#include "globals.h"
#include "runtime/commands.h"
#include "runtime/services.h"
#include "serial/port_object.h"
#include "ui/window_ids.h"

namespace app {
namespace {

constexpr std::uint32_t gbkCodePage = 936;
constexpr std::uint32_t defaultSizeSetting = 0x100000;

// Rounding to nearest with every exception masked; only truncation changes it, and restores it.
void resetFloatingPoint() { std::fesetenv(FE_DFL_ENV); }

// The application's own start-up hooks; this program needs nothing in them.
int initialisationHook() { return 0; }
int startRoutine() { return 0; }

} // namespace

void setGlobals() {
    auto& g = globals();
    g.codePage = gbkCodePage;
    g.sizeSetting = defaultSizeSetting;
    const auto version = runtime::command::systemVersion();
    g.osBuild = packOsBuild(version);
    g.osVersion = packOsVersion(version);
}

void shutDownRoutine() {
    auto& port = serial::portObject();
    if (!port) return;
    port->methods->destroy(&port); // closes an open port
    runtime::release(port);
    port = nullptr;
}

void createPortObject() { serial::portObject() = serial::createSerialPort(); }

void entryRoutine() {
    resetFloatingPoint();
    createPortObject();
    runtime::registerExitRoutine(&shutDownRoutine);
    initialisationHook();
    setGlobals();
    startRoutine();
    runtime::loadStartWindow(ui::mainWindow::id);
    runtime::runMessageLoop();
    runtime::exitProgram(0);
}

} // namespace app
