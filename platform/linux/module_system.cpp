// The launcher's module system on Linux: checked dlopen, the settings file's [Install] Path=, and
// the error box library where a display is present.
#include "platform/module_system.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "display_environment.h"
#include "error_box_library.h"
#include "module_loader.h"
#include "settings_file.h"

namespace platform {
namespace {

std::string asFolder(const std::filesystem::path& dir) {
    std::string folder = dir.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

class LinuxModules final : public ModuleSystem {
public:
    std::expected<Library, std::string> load(const std::string& file) override { return loadCheckedLibrary(file); }

    void* symbol(Library library, const char* name) override { return dlsym(library, name); }

    void unload(Library library) override { dlclose(library); }

    std::expected<std::string, std::string> executableFolder() override {
        const auto dir = executableDirectory();
        if (!dir) return std::unexpected("the launcher's own directory is unknown (/proc/self/exe)");
        return asFolder(*dir);
    }

    std::expected<std::string, std::string> installFolder() override {
        const auto installDir = installDirectory();
        if (!installDir) return std::unexpected(installDir.error());
        if (*installDir) return asFolder(**installDir);
        const auto settings = settingsFile();
        if (!settings) return std::unexpected("no settings file (neither XDG_CONFIG_HOME nor HOME is set)");
        std::error_code error;
        const bool present = std::filesystem::exists(*settings, error);
        return std::unexpected("settings file " + settings->string() + (present ? ": no [Install] Path=" : ": missing"));
    }

    void showFailure(const char* caption, const char* text, int noDisplayExit) override {
        // A box only where someone can look at it: elsewhere it would wait for a click that never comes.
        if (!screenPresent()) return;
        const auto dir = executableDirectory();
        if (!dir) return;
        auto box = loadCheckedLibrary(*dir / errorBoxLibrary);
        if (!box) return;
        if (auto show = reinterpret_cast<ShowErrorBox>(dlsym(*box, showErrorBoxName))) show(caption, text, noDisplayExit);
    }
};

} // namespace

ModuleSystem& systemModules() {
    static LinuxModules modules;
    return modules;
}

void endProcess(int status) { std::exit(status); }

} // namespace platform
