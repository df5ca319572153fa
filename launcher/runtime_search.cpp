#include "runtime_search.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/settings_store.h"

namespace launcher {
namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;

using GetNewSock = void* (*)(std::int32_t);

std::optional<platform::Module> loadInstalled() {
    // A relative directory would load whatever library the current directory holds: refused.
    const auto installDir = platform::installDirectory();
    if (!installDir) {
        std::fprintf(stderr, "korvane: %s\n", installDir.error().c_str());
        return std::nullopt;
    }
    if (!*installDir) return std::nullopt;
    std::string file = (*installDir)->string();
    if (file.back() != '/') file += '/';
    file += installedLibrary;
    auto module = platform::Module::load(file);
    if (!module) return std::nullopt;
    return std::move(*module);
}

std::optional<platform::Module> loadLibrary() {
    if (auto dir = platform::executableDirectory())
        if (auto module = platform::Module::load(*dir / localLibrary)) return std::move(*module);
    return loadInstalled();
}

} // namespace

std::optional<Runtime> findRuntime() {
    auto module = loadLibrary();
    if (!module) return std::nullopt;
    auto getNewSock = reinterpret_cast<GetNewSock>(module->symbol("GetNewSock"));
    void* entry = getNewSock ? getNewSock(entryArgument) : nullptr;
    if (!entry) {
        module->unload();
        return std::nullopt;
    }
    return Runtime{std::move(*module), reinterpret_cast<ImageEntry>(entry)};
}

} // namespace launcher
