// Loading the runtime library and finding its entry, on the platform's dynamic loader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The folder of the running executable.
std::optional<std::filesystem::path> executableDirectory();

class Module {
public:
    static std::optional<Module> load(const std::filesystem::path& file);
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
