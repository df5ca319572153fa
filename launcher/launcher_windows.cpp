// The executable's start on Windows: find the runtime library, ask it for its image-loading entry
// and hand it the program. A GUI program has no standard error, so the one box tells a failure.
#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

#include "app/embedded_program.h"
#include "platform/settings_store.h"
#include "runtime/program.h"

namespace {

constexpr const char* localLibrary = "corelib.rtn";
constexpr const char* installedLibrary = "corelib.rtx";
constexpr std::int32_t entryArgument = 1000;
constexpr const char* errorText = "Not found the kernel library or the kernel library is invalid!";
constexpr const char* errorCaption = "Error";
constexpr UINT failureExit = static_cast<UINT>(-1); // seen as 255 by a parent that reads one byte

using GetNewSock = void* (*)(std::int32_t);
using ImageEntry = int (*)(const void* image);

bool isSeparator(char c) { return c == '\\' || c == '/'; }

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

HMODULE loadBesideExecutable() {
    auto path = executablePath();
    if (!path) return nullptr;
    const auto cut = path->find_last_of("\\/");
    if (cut == std::string::npos) return nullptr;
    path->resize(cut + 1);
    *path += localLibrary;
    return LoadLibraryA(path->c_str());
}

// "C:\dir" or "\\server\share": a relative directory would load whatever library the current
// directory holds, so only these are taken.
bool isAbsolute(const std::string& dir) {
    const bool drive = dir.size() >= 3 && ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z')) &&
                       dir[1] == ':' && isSeparator(dir[2]);
    const bool share = dir.size() >= 3 && isSeparator(dir[0]) && isSeparator(dir[1]);
    return drive || share;
}

HMODULE loadInstalled() {
    // A value that is missing, or cannot be read as text, leaves nothing to load: the box tells it.
    const auto value = platform::lookupSetting("Install", "Path");
    if (!value || !*value || !isAbsolute(**value)) return nullptr;
    std::string file = **value;
    if (!isSeparator(file.back())) file += '\\';
    file += installedLibrary;
    return LoadLibraryA(file.c_str());
}

// The entry of a library that offers one; a library that loaded but gave none is unloaded.
ImageEntry startRuntime(HMODULE library) {
    auto getNewSock = reinterpret_cast<GetNewSock>(reinterpret_cast<void*>(GetProcAddress(library, "GetNewSock")));
    void* entry = getNewSock ? getNewSock(entryArgument) : nullptr;
    if (!entry) FreeLibrary(library);
    return reinterpret_cast<ImageEntry>(entry);
}

} // namespace

int main() {
    // Libraries are named by full path; the current directory never supplies one.
    SetDllDirectoryA("");
    HMODULE library = loadBesideExecutable();
    if (!library) library = loadInstalled();
    if (ImageEntry entry = library ? startRuntime(library) : nullptr) {
        // A program that ran ends the process itself; should the entry return, that is a normal end.
        if (entry(&app::program()) != runtime::programRefused) ExitProcess(0);
    }
    MessageBoxA(nullptr, errorText, errorCaption, MB_ICONERROR);
    ExitProcess(failureExit);
}
