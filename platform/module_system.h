// What the launcher asks of the system to find, load and start the runtime library, and to tell
// the user when it cannot. Each platform has its own; the launcher's tests put a fake in its place.
#pragma once

#include <expected>
#include <string>

namespace platform {

class ModuleSystem {
public:
    using Library = void*;

    virtual ~ModuleSystem() = default;

    // Loads the library in `file`, named by full path; "FILE: reason" when it cannot.
    virtual std::expected<Library, std::string> load(const std::string& file) = 0;
    // The exported symbol, or null.
    virtual void* symbol(Library library, const char* name) = 0;
    virtual void unload(Library library) = 0;

    // The folder of the running executable's own file, ending in a separator; why it is unknown
    // otherwise.
    virtual std::expected<std::string, std::string> executableFolder() = 0;

    // The folder the per-user settings name for the installed runtime library, ending in a
    // separator; why there is none otherwise (not set, unreadable, or not an absolute folder: a
    // relative one would load whatever the current folder holds).
    virtual std::expected<std::string, std::string> installFolder() = 0;

    // Shows the failure in a modal box with one OK button where someone can see it, and returns
    // once it is closed, or at once where no box can be shown. Should the box find no display
    // after all, the process ends with `noDisplayExit`.
    virtual void showFailure(const char* caption, const char* text, int noDisplayExit) = 0;
};

// This system's own.
ModuleSystem& systemModules();

// Ends the process with `status`, without returning into a program that may still run.
[[noreturn]] void endProcess(int status);

} // namespace platform
