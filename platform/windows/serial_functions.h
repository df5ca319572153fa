// The program's serial DLL commands on Windows: kernel32's own functions, each behind a wrapper
// that unpacks the command's argument words. Only a port number 1 to 255 opens anything.
#pragma once

#include <cstdint>

namespace platform::windows {

std::uint32_t createFile(const std::uintptr_t* args);
std::uint32_t setCommTimeouts(const std::uintptr_t* args);
std::uint32_t getCommState(const std::uintptr_t* args);
std::uint32_t setCommState(const std::uintptr_t* args);
std::uint32_t writeFile(const std::uintptr_t* args);
std::uint32_t readFile(const std::uintptr_t* args);
std::uint32_t purgeComm(const std::uintptr_t* args);
std::uint32_t closeHandle(const std::uintptr_t* args);

} // namespace platform::windows
