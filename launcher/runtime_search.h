// Where the launcher looks for the runtime library, and what it takes from it.
#pragma once

#include <optional>

#include "platform/module_loader.h"

namespace launcher {

using ImageEntry = int (*)(const void* image);

struct Runtime {
    platform::Module module;
    ImageEntry entry;
};

// corelib.rtn beside the executable's real file; only when that is missing or unusable,
// corelib.rtx in the directory named by [Install] Path=. Nothing when neither gives an entry;
// a library that loaded but gave none is unloaded again.
std::optional<Runtime> findRuntime();

} // namespace launcher
