/*
 * Resolves each declared DLL command to a platform function up front, keeping the functions in
 * declaration order so a command's index selects its function. A call runs only when the caller's
 * argument count equals the function's own.
 */
#include "dll_command_table.h"

namespace corelib {

std::expected<DllCommandTable, std::string> DllCommandTable::resolve(std::span<const runtime::DllCommand> commands) {
    DllCommandTable table;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto& command = commands[i];
        const auto* function =
            platform::findDllFunction(command.library ? command.library : "", command.function ? command.function : "");
        // The first unresolved command fails the whole table, and no partial table is returned.
        if (!function)
            return std::unexpected("DLL command " + std::to_string(i) + ": function \"" +
                                   (command.function ? command.function : "") + "\" of library \"" +
                                   (command.library ? command.library : "") + "\" is not available");
        table.functions_.push_back(function);
    }
    return table;
}

bool DllCommandTable::call(std::uint32_t index, std::uint32_t argCount, const std::uintptr_t* args,
                           std::int32_t& stackChange, std::uint32_t& result) const {
    stackChange = 0;
    result = 0;
    if (index >= functions_.size()) return false;
    const auto* function = functions_[index];
    // For example, 3 words passed to a function taking 2 gives stackChange 1, and the function is
    // not called, so result stays 0.
    stackChange = static_cast<std::int32_t>(argCount) - static_cast<std::int32_t>(function->argCount);
    if (stackChange == 0) result = function->call(args);
    return true;
}

} // namespace corelib
