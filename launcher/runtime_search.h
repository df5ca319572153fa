// Where the launcher looks for the runtime library, and what it takes from it.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "platform/module_system.h"

namespace launcher {

using ImageEntry = int (*)(const void* image);

struct Runtime {
    platform::ModuleSystem::Library library;
    ImageEntry entry;
    std::string file;
};

// Each place the launcher looked, and why it gave no runtime: "FILE: reason", in the order tried.
using Attempts = std::vector<std::string>;

// corelib.rtn beside the executable's real file; only when that is missing or unusable,
// corelib.rtx in the folder the per-user settings name. The places tried when neither gives an
// entry; a library that loaded but gave none is unloaded again.
std::expected<Runtime, Attempts> findRuntime(platform::ModuleSystem& modules);

} // namespace launcher
