// The program's DLL commands are kernel32's own serial functions, found with GetProcAddress and
// called with their own calling convention (__stdcall) through the system's declarations.
#include "platform/dll_functions.h"

#include <array>
#include <windows.h>

#include "platform/ascii_case.h"
#include "platform/com_port_name.h"
#include "write_timeout.h"

namespace platform {
namespace {

// One resolved address per function below, filled on first lookup.
std::array<FARPROC, 8> addresses{};

template <std::size_t index, typename Function> Function resolved() {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(addresses[index]));
}

DWORD word32(std::uintptr_t w) { return static_cast<DWORD>(w); }
HANDLE handleArg(std::uintptr_t w) { return reinterpret_cast<HANDLE>(w); }
template <typename T> T pointerArg(std::uintptr_t w) { return reinterpret_cast<T>(w); }
std::uint32_t result(BOOL r) { return static_cast<std::uint32_t>(r); }
std::uint32_t result(HANDLE h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }

// The program opens "//./COM" followed by text typed into the window: only a port number 1 to 255
// there names a port, so the text can never reach another device or a file.
std::uint32_t createFile(const std::uintptr_t* a) {
    const auto* path = pointerArg<LPCSTR>(a[0]);
    if (!path || !parseComPortName(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(INVALID_HANDLE_VALUE);
    }
    return result(resolved<0, decltype(&CreateFileA)>()(path, word32(a[1]), word32(a[2]),
                                                        pointerArg<LPSECURITY_ATTRIBUTES>(a[3]), word32(a[4]),
                                                        word32(a[5]), handleArg(a[6])));
}

std::uint32_t setCommTimeouts(const std::uintptr_t* a) {
    const auto* asked = pointerArg<const COMMTIMEOUTS*>(a[1]);
    if (!asked) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    COMMTIMEOUTS timeouts = withWholeFrameWrites(*asked);
    return result(resolved<1, decltype(&SetCommTimeouts)>()(handleArg(a[0]), &timeouts));
}

constexpr std::array<DllFunction, 8> kernelFunctions{{
    {"CreateFileA", 7, createFile},
    {"SetCommTimeouts", 2, setCommTimeouts},
    {"GetCommState", 2,
     [](const std::uintptr_t* a) {
         return result(resolved<2, decltype(&GetCommState)>()(handleArg(a[0]), pointerArg<LPDCB>(a[1])));
     }},
    {"SetCommState", 2,
     [](const std::uintptr_t* a) {
         return result(resolved<3, decltype(&SetCommState)>()(handleArg(a[0]), pointerArg<LPDCB>(a[1])));
     }},
    {"WriteFile", 5,
     [](const std::uintptr_t* a) {
         return result(resolved<4, decltype(&WriteFile)>()(handleArg(a[0]), pointerArg<LPCVOID>(a[1]), word32(a[2]),
                                                           pointerArg<LPDWORD>(a[3]), pointerArg<LPOVERLAPPED>(a[4])));
     }},
    {"ReadFile", 5,
     [](const std::uintptr_t* a) {
         return result(resolved<5, decltype(&ReadFile)>()(handleArg(a[0]), pointerArg<LPVOID>(a[1]), word32(a[2]),
                                                          pointerArg<LPDWORD>(a[3]), pointerArg<LPOVERLAPPED>(a[4])));
     }},
    {"PurgeComm", 2,
     [](const std::uintptr_t* a) {
         return result(resolved<6, decltype(&PurgeComm)>()(handleArg(a[0]), word32(a[1])));
     }},
    {"CloseHandle", 1,
     [](const std::uintptr_t* a) { return result(resolved<7, decltype(&CloseHandle)>()(handleArg(a[0]))); }},
}};

} // namespace

const DllFunction* findDllFunction(std::string_view library, std::string_view function) {
    if (!namesKernelLibrary(library)) return nullptr;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return nullptr;
    for (std::size_t i = 0; i < kernelFunctions.size(); ++i) {
        if (function != kernelFunctions[i].name) continue;
        if (!addresses[i]) addresses[i] = GetProcAddress(kernel, kernelFunctions[i].name);
        return addresses[i] ? &kernelFunctions[i] : nullptr;
    }
    return nullptr;
}

} // namespace platform
