/*
 * Maps a library and function name to the kernel32 entry the runtime may call. The table pairs
 * each name with its argument count and this platform's implementation from systemDllCalls. A
 * lookup first checks the library name, then the exact function name, then whether the system
 * offers that function; a refusal at any step gives null.
 */
#include "dll_functions.h"

#include <array>

#include "ascii_case.h"

namespace platform {
namespace {

// The kernel32 functions the program's DLL commands may name, with their argument counts.
const std::array<DllFunction, 8>& kernelFunctions() {
    static const std::array<DllFunction, 8> functions = [] {
        const DllCalls& calls = systemDllCalls();
        return std::array<DllFunction, 8>{{
            {"CreateFileA", 7, calls.createFile},
            {"SetCommTimeouts", 2, calls.setCommTimeouts},
            {"GetCommState", 2, calls.getCommState},
            {"SetCommState", 2, calls.setCommState},
            {"WriteFile", 5, calls.writeFile},
            {"ReadFile", 5, calls.readFile},
            {"PurgeComm", 2, calls.purgeComm},
            {"CloseHandle", 1, calls.closeHandle},
        }};
    }();
    return functions;
}

} // namespace

const DllFunction* findDllFunction(std::string_view library, std::string_view function) {
    if (!namesKernelLibrary(library)) return nullptr;
    for (const auto& f : kernelFunctions())
        if (function == f.name) return systemOffersDllFunction(f.name) ? &f : nullptr;
    return nullptr;
}

} // namespace platform
