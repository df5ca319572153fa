// The program's DLL commands resolved to the platform functions that stand in for them, and the
// guarded call: a command whose declared argument count does not match its function is not run.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/dll_functions.h"
#include "runtime/program.h"

namespace corelib {

class DllCommandTable {
public:
    // Fails, naming the command, when a declared function does not exist on this platform.
    static std::expected<DllCommandTable, std::string> resolve(std::span<const runtime::DllCommand> commands);

    // How many commands the program declares: every index below it may be called.
    std::size_t size() const { return functions_.size(); }

    // Calls command `index` with `argCount` words. Sets `stackChange` to the words the function
    // would have left behind (0 when the declaration matches) and calls nothing when it is not 0.
    // Returns false, calling nothing, for an index the program does not declare.
    bool call(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args, std::int32_t& stackChange,
              std::uint32_t& result) const;

    // For tests: puts another function in place of a command's.
    void replace(std::uint32_t index, const platform::DllFunction* function) { functions_.at(index) = function; }

private:
    std::vector<const platform::DllFunction*> functions_;
};

} // namespace corelib
