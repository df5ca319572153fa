// The per-thread last-error code the port functions leave behind, numbered as the program expects,
// since it compares the code against those numbers.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5; // also: the port is in use
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_GEN_FAILURE = 31; // I/O error or the device went away
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_OPERATION_ABORTED = 995; // the handle was closed mid-call

// The code the last failing call on this thread set; successful calls leave it alone.
std::uint32_t lastError();
void setLastError(std::uint32_t code);

} // namespace platform
