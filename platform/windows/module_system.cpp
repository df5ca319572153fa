// The launcher's module system on Windows: LoadLibraryA, the registry value
// HKCU\Software\Brevon\Qel\Install Path, and MessageBoxA.
#include "platform/module_system.h"

#include <optional>
#include <windows.h>

#include "platform/settings_store.h"

namespace platform {
namespace {

constexpr const char* installKey = "HKEY_CURRENT_USER\\Software\\Brevon\\Qel\\Install";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\dir" or "\\server\share": a relative folder would load whatever library the current folder
// holds, so only these are taken.
bool isAbsolute(const std::string& dir) {
    const bool drive = dir.size() >= 3 && ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z')) &&
                       dir[1] == ':' && isSeparator(dir[2]);
    const bool share = dir.size() >= 3 && isSeparator(dir[0]) && isSeparator(dir[1]);
    return drive || share;
}

// The executable's full path, however long: the buffer grows until the whole path fits.
std::optional<std::string> executablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 0x10000) return std::nullopt; // longer than any path the system takes
        path.resize(path.size() * 2);
    }
}

std::string systemMessage(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return (message.empty() ? "" : message + " ") + "(error " + std::to_string(error) + ")";
}

class WindowsModules final : public ModuleSystem {
public:
    // Libraries are named by full path; the current folder never supplies one, nor any library
    // they load in turn.
    WindowsModules() { SetDllDirectoryA(""); }

    std::expected<Library, std::string> load(const std::string& file) override {
        if (HMODULE library = LoadLibraryA(file.c_str())) return library;
        return std::unexpected(file + ": " + systemMessage(GetLastError()));
    }

    void* symbol(Library library, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    }

    void unload(Library library) override { FreeLibrary(static_cast<HMODULE>(library)); }

    std::expected<std::string, std::string> executableFolder() override {
        auto path = executablePath();
        const auto cut = path ? path->find_last_of("\\/") : std::string::npos;
        if (cut == std::string::npos) return std::unexpected("the launcher's own folder is unknown (GetModuleFileNameA)");
        path->resize(cut + 1);
        return *path;
    }

    std::expected<std::string, std::string> installFolder() override {
        const auto value = lookupSetting("Install", "Path");
        if (!value) return std::unexpected(value.error());
        if (!*value) return std::unexpected(std::string(installKey) + ": no value Path");
        std::string folder = **value;
        if (!isAbsolute(folder)) return std::unexpected(std::string(installKey) + ": value Path is not an absolute folder");
        if (!isSeparator(folder.back())) folder += '\\';
        return folder;
    }

    void showFailure(const char* caption, const char* text, int) override {
        MessageBoxA(nullptr, text, caption, MB_ICONERROR);
    }
};

} // namespace

ModuleSystem& systemModules() {
    static WindowsModules modules;
    return modules;
}

void endProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

} // namespace platform
