#include "runtime_search.h"

#include <cstdint>
#include <string>

#include "platform/settings_store.h"

namespace launcher {
namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;

using GetNewSock = void* (*)(std::int32_t);

std::optional<platform::Module> loadInstalled() {
    auto installDir = platform::readSetting("Install", "Path");
    if (!installDir || installDir->empty()) return std::nullopt;
    std::string file = *installDir;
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
