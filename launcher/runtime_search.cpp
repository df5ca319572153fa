/*
 * Locates the runtime library and obtains its image entry. corelib.rtn in the executable's
 * directory is tried first, then corelib.rtx in the installation directory, whose Path entry comes
 * from the settings file. The loaded library's GetNewSock export is called with 1000 to obtain the
 * entry. Each failed place appends a "FILE: reason" line to Attempts, and the whole list is
 * returned on failure.
 */
#include "runtime_search.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "platform/linux/settings_file.h"

namespace launcher {
namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;

using GetNewSock = void* (*)(std::int32_t);

struct Loaded {
    platform::Module module;
    std::filesystem::path file;
};

// Why there is no installation directory to look in, or the directory.
std::expected<std::filesystem::path, std::string> installedDirectory() {
    // A relative directory would load whatever library the current directory holds: refused.
    const auto installDir = platform::installDirectory();
    // An error reading the installation directory is passed on unchanged; an empty value only
    // means none is set.
    if (!installDir) return std::unexpected(installDir.error());
    if (*installDir) return **installDir;
    const auto settings = platform::settingsFile();
    // Without a settings file, the message says why its location is unknown.
    if (!settings) return std::unexpected("no settings file (neither XDG_CONFIG_HOME nor HOME is set)");
    std::error_code error;
    // With an error_code, exists does not throw; an unreadable path is reported as missing.
    const bool present = std::filesystem::exists(*settings, error);
    return std::unexpected("settings file " + settings->string() + (present ? ": no [Install] Path=" : ": missing"));
}

std::optional<Loaded> load(const std::filesystem::path& file, Attempts& tried) {
    auto module = platform::Module::load(file);
    if (!module) {
        tried.push_back(module.error());
        return std::nullopt;
    }
    return Loaded{std::move(*module), file};
}

std::optional<Loaded> loadLibrary(Attempts& tried) {
    if (auto dir = platform::executableDirectory()) {
        // A local library that fails to load falls through to the installed one, with its reason
        // kept.
        if (auto loaded = load(*dir / localLibrary, tried)) return loaded;
    } else {
        tried.push_back(std::string(localLibrary) + ": the launcher's own directory is unknown (/proc/self/exe)");
    }
    const auto installDir = installedDirectory();
    if (!installDir) {
        tried.push_back(installDir.error() + ", so no " + installedLibrary + " to try");
        return std::nullopt;
    }
    std::string file = installDir->string();
    // A separator is added only when the directory lacks one, so "/opt/k" and "/opt/k/" both give
    // "/opt/k/corelib.rtx".
    if (file.back() != '/') file += '/';
    return load(file + installedLibrary, tried);
}

} // namespace

std::expected<Runtime, Attempts> findRuntime() {
    Attempts tried;
    auto loaded = loadLibrary(tried);
    if (!loaded) return std::unexpected(std::move(tried));
    auto getNewSock = reinterpret_cast<GetNewSock>(loaded->module.symbol("GetNewSock"));
    void* entry = getNewSock ? getNewSock(entryArgument) : nullptr;
    // A library that gives no entry is unloaded before reporting, so a returned Runtime always
    // holds an entry.
    if (!entry) {
        loaded->module.unload();
        tried.push_back(loaded->file.string() +
                        (getNewSock ? ": GetNewSock(1000) gave no entry" : ": no GetNewSock export"));
        return std::unexpected(std::move(tried));
    }
    return Runtime{std::move(loaded->module), reinterpret_cast<ImageEntry>(entry), std::move(loaded->file)};
}

} // namespace launcher
