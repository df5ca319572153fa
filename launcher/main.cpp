// The executable's start: find the runtime library, ask it for its image-loading entry and hand
// it the program. Nothing here knows windows.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/embedded_program.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"

namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;
constexpr int failureExit = 255;

using GetNewSock = void* (*)(std::int32_t);
using ImageEntry = int (*)(const void* image);

// Beside the executable first; the installation directory only when that file does not load.
std::optional<platform::Module> findRuntime() {
    if (auto dir = platform::executableDirectory())
        if (auto module = platform::Module::load(*dir / localLibrary)) return module;
    auto installDir = platform::readSetting("Install", "Path");
    if (!installDir || installDir->empty()) return std::nullopt;
    return platform::Module::load(std::filesystem::path(*installDir) / installedLibrary);
}

int fail() {
    std::fputs("Error: Not found the kernel library or the kernel library is invalid!\n", stderr);
    return failureExit;
}

} // namespace

int main() {
    auto runtime = findRuntime();
    if (!runtime) return fail();
    auto getNewSock = reinterpret_cast<GetNewSock>(runtime->symbol("GetNewSock"));
    void* entry = getNewSock ? getNewSock(entryArgument) : nullptr;
    if (!entry) {
        runtime->unload();
        return fail();
    }
    // A program that runs ends the process itself; the entry returns only when it could not start.
    return reinterpret_cast<ImageEntry>(entry)(&app::program());
}
