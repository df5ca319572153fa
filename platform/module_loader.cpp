/*
 * Wraps the dynamic loader: it finds the executable's folder through the /proc/self/exe link,
 * opens a library with all symbols bound at load time and kept local, and looks up its symbols.
 * The library stays loaded until unload is called.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <utility>

namespace platform {

std::optional<std::filesystem::path> executableDirectory() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path()) return std::nullopt;
    return self.parent_path();
}

std::optional<Module> Module::load(const std::filesystem::path& file) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    return Module(handle);
}

// The moved-from object is left holding null, so its symbol returns null and its unload does
// nothing.
Module::Module(Module&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Module::~Module() = default;

void* Module::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void Module::unload() {
    if (handle_) dlclose(std::exchange(handle_, nullptr));
}

} // namespace platform
