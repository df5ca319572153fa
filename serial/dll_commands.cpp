/*
 * Lists the eight kernel32 functions the program declares; an entry's position is its DLL-command
 * index, matching the numbers in dll.
 */
#include "dll_commands.h"

namespace serial {

std::span<const runtime::DllCommand> dllCommandTable() {
    static constexpr runtime::DllCommand table[] = {
        {"kernel32.dll", "CreateFileA"}, {"kernel32", "SetCommTimeouts"}, {"kernel32", "GetCommState"},
        {"kernel32", "SetCommState"},    {"kernel32", "WriteFile"},       {"kernel32.dll", "ReadFile"},
        {"kernel32", "PurgeComm"},       {"Kernel32", "CloseHandle"},
    };
    return table;
}

} // namespace serial
