// The program's DLL commands are kernel32's own serial functions (serial_functions.h); a name is
// offered only where kernel32 itself exports it.
#include "platform/dll_functions.h"

#include <array>
#include <windows.h>

#include "platform/ascii_case.h"
#include "serial_functions.h"

namespace platform {
namespace {

constexpr std::array<DllFunction, 8> kernelFunctions{{
    {"CreateFileA", 7, windows::createFile},
    {"SetCommTimeouts", 2, windows::setCommTimeouts},
    {"GetCommState", 2, windows::getCommState},
    {"SetCommState", 2, windows::setCommState},
    {"WriteFile", 5, windows::writeFile},
    {"ReadFile", 5, windows::readFile},
    {"PurgeComm", 2, windows::purgeComm},
    {"CloseHandle", 1, windows::closeHandle},
}};

} // namespace

const DllFunction* findDllFunction(std::string_view library, std::string_view function) {
    if (!namesKernelLibrary(library)) return nullptr;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return nullptr;
    for (const auto& f : kernelFunctions)
        if (function == f.name) return GetProcAddress(kernel, f.name) ? &f : nullptr;
    return nullptr;
}

} // namespace platform
