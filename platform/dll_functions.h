// The library functions the program calls by name, for the runtime's DLL commands.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct DllFunction {
    const char* name;
    std::uint32_t argCount;
    // Unpacks argCount words (pointers whole, integers and handles their low 32 bits) into the
    // function's arguments and returns its 32-bit result.
    std::uint32_t (*call)(const std::uintptr_t* args);
};

// `library` compares without regard to case, with or without ".dll"; `function` exactly, as the
// program's DLL commands expect. Nothing for an unknown library or function.
const DllFunction* findDllFunction(std::string_view library, std::string_view function);

} // namespace platform
