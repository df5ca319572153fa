// Names the program expects compared without case: settings sections and keys, "COM" in a
// port name, library file names. Only ASCII letters fold; other bytes must be equal.
#pragma once

#include <string_view>

namespace platform {

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// "kernel32", "KERNEL32.DLL": the one library the program's DLL commands may name.
constexpr bool namesKernelLibrary(std::string_view library) {
    if (library.size() > 4 && equalsIgnoringAsciiCase(library.substr(library.size() - 4), ".dll"))
        library.remove_suffix(4);
    return equalsIgnoringAsciiCase(library, "kernel32");
}

} // namespace platform
