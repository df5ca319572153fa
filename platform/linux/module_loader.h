// Loading the runtime library and finding its entry, on the platform's dynamic loader.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The folder of the running executable's real file (symlinks resolved).
std::optional<std::filesystem::path> executableDirectory();

// Checks that an open file is a shared object the dynamic loader can map without reading past
// its end: a regular file, an ELF shared object for this machine, every loadable segment inside.
std::expected<void, std::string> checkSharedObject(int fd);

// Opens the file once, checks it, and loads that same open file, so what was checked is what
// gets mapped. The dynamic loader's handle; "FILE: reason" when the file is refused.
std::expected<void*, std::string> loadCheckedLibrary(const std::filesystem::path& file);

class Module {
public:
    // loadCheckedLibrary, kept by this object.
    static std::expected<Module, std::string> load(const std::filesystem::path& file);
    Module(Module&& other) noexcept;
    Module& operator=(Module&&) = delete;
    ~Module(); // keeps the library loaded: the program runs inside it until the process ends
    void* symbol(const char* name) const;
    void unload();

private:
    explicit Module(void* handle) : handle_(handle) {}
    void* handle_;
};

} // namespace platform
