// The library functions the program calls by name, for the runtime's DLL commands: one list of
// their names and argument counts (dll_functions.cpp), each platform's implementations behind it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Unpacks the function's argument words (pointers whole, integers and handles their low 32 bits)
// into its arguments and returns its 32-bit result.
using DllCall = std::uint32_t (*)(const std::uintptr_t* args);

struct DllFunction {
    const char* name;
    std::uint32_t argCount;
    DllCall call;
};

// `library` compares without regard to case, with or without ".dll"; `function` exactly, as the
// program's DLL commands expect. Nothing for an unknown library or function, or one this system
// does not offer.
const DllFunction* findDllFunction(std::string_view library, std::string_view function);

// What each platform supplies for the list: its implementation of every function, by role.
struct DllCalls {
    DllCall createFile;
    DllCall setCommTimeouts;
    DllCall getCommState;
    DllCall setCommState;
    DllCall writeFile;
    DllCall readFile;
    DllCall purgeComm;
    DllCall closeHandle;
};
const DllCalls& systemDllCalls();

// Whether the system itself has `function` for the program to call.
bool systemOffersDllFunction(const char* function);

} // namespace platform
