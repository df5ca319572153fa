/*
 * Keeps one last-error code per thread, each thread starting at ERROR_SUCCESS.
 */
#include "serial_errors.h"

namespace platform {
namespace {
thread_local std::uint32_t lastErrorCode = ERROR_SUCCESS;
} // namespace

std::uint32_t lastError() { return lastErrorCode; }

void setLastError(std::uint32_t code) { lastErrorCode = code; }

} // namespace platform
