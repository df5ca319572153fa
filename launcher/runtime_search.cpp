#include "runtime_search.h"

#include <cstdint>
#include <optional>

namespace launcher {
namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;

using GetNewSock = void* (*)(std::int32_t);

struct Loaded {
    platform::ModuleSystem::Library library;
    std::string file;
};

std::optional<Loaded> load(platform::ModuleSystem& modules, const std::string& file, Attempts& tried) {
    auto library = modules.load(file);
    if (!library) {
        tried.push_back(library.error());
        return std::nullopt;
    }
    return Loaded{*library, file};
}

std::optional<Loaded> loadLibrary(platform::ModuleSystem& modules, Attempts& tried) {
    if (auto folder = modules.executableFolder()) {
        if (auto loaded = load(modules, *folder + localLibrary, tried)) return loaded;
    } else {
        tried.push_back(std::string(localLibrary) + ": " + folder.error());
    }
    // Asked only now, so that a normal start does not so much as read the settings.
    const auto installFolder = modules.installFolder();
    if (!installFolder) {
        tried.push_back(installFolder.error() + ", so no " + installedLibrary + " to try");
        return std::nullopt;
    }
    return load(modules, *installFolder + installedLibrary, tried);
}

} // namespace

std::expected<Runtime, Attempts> findRuntime(platform::ModuleSystem& modules) {
    Attempts tried;
    auto loaded = loadLibrary(modules, tried);
    if (!loaded) return std::unexpected(std::move(tried));
    auto getNewSock = reinterpret_cast<GetNewSock>(modules.symbol(loaded->library, "GetNewSock"));
    void* entry = getNewSock ? getNewSock(entryArgument) : nullptr;
    if (!entry) {
        modules.unload(loaded->library);
        tried.push_back(loaded->file + (getNewSock ? ": GetNewSock(1000) gave no entry" : ": no GetNewSock export"));
        return std::unexpected(std::move(tried));
    }
    return Runtime{loaded->library, reinterpret_cast<ImageEntry>(entry), std::move(loaded->file)};
}

} // namespace launcher
