#include "platform/dll_functions.h"

#include "platform/ascii_case.h"
#include "serial_functions.h"

#include <array>

namespace platform {
namespace {

std::uint32_t word32(std::uintptr_t w) { return static_cast<std::uint32_t>(w); }
std::int32_t handleArg(std::uintptr_t w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }
template <typename T> T* pointerArg(std::uintptr_t w) { return reinterpret_cast<T*>(w); }
std::uint32_t result(std::int32_t r) { return static_cast<std::uint32_t>(r); }

constexpr std::array<DllFunction, 8> kernelFunctions{{
    {"CreateFileA", 7,
     [](const std::uintptr_t* a) {
         return result(CreateFileA(pointerArg<const char>(a[0]), word32(a[1]), word32(a[2]),
                                   pointerArg<const void>(a[3]), word32(a[4]), word32(a[5]), handleArg(a[6])));
     }},
    {"SetCommTimeouts", 2,
     [](const std::uintptr_t* a) {
         return result(SetCommTimeouts(handleArg(a[0]), pointerArg<const CommTimeouts>(a[1])));
     }},
    {"GetCommState", 2,
     [](const std::uintptr_t* a) { return result(GetCommState(handleArg(a[0]), pointerArg<Dcb>(a[1]))); }},
    {"SetCommState", 2,
     [](const std::uintptr_t* a) { return result(SetCommState(handleArg(a[0]), pointerArg<const Dcb>(a[1]))); }},
    {"WriteFile", 5,
     [](const std::uintptr_t* a) {
         return result(WriteFile(handleArg(a[0]), pointerArg<const void>(a[1]), word32(a[2]),
                                 pointerArg<std::uint32_t>(a[3]), pointerArg<void>(a[4])));
     }},
    {"ReadFile", 5,
     [](const std::uintptr_t* a) {
         return result(ReadFile(handleArg(a[0]), pointerArg<void>(a[1]), word32(a[2]), pointerArg<std::uint32_t>(a[3]),
                                pointerArg<void>(a[4])));
     }},
    {"PurgeComm", 2, [](const std::uintptr_t* a) { return result(PurgeComm(handleArg(a[0]), word32(a[1]))); }},
    {"CloseHandle", 1, [](const std::uintptr_t* a) { return result(CloseHandle(handleArg(a[0]))); }},
}};

} // namespace

const DllFunction* findDllFunction(std::string_view library, std::string_view function) {
    if (!namesKernelLibrary(library)) return nullptr;
    for (const auto& f : kernelFunctions)
        if (function == f.name) return &f;
    return nullptr;
}

} // namespace platform
