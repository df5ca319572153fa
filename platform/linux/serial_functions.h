// The eight serial-port functions the program calls, over Linux ttys.
// Failures return 0 (CreateFileA: INVALID_HANDLE_VALUE) and set lastError(); successes leave it.
#pragma once

#include "platform/comm_structures.h"
#include "serial_errors.h"

#include <cstdint>

namespace platform {

inline constexpr std::int32_t INVALID_HANDLE_VALUE = -1;

// Opens "//./COM<n>" or "\\.\COM<n>" (see serial_devices.h) exclusively, in raw mode. Any other
// path fails as a missing file. Access, share mode, security, disposition, flags and template are
// not looked at: a port is always opened for reading and writing, exclusively, without overlapped
// I/O. A port held by another handle or process fails with ERROR_ACCESS_DENIED. Every failure is
// reported (port_reports.h).
std::int32_t CreateFileA(const char* path, std::uint32_t desiredAccess, std::uint32_t shareMode, const void* security,
                         std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
                         std::int32_t templateFile);

// The settings as opened, then as last set by SetCommState.
std::int32_t GetCommState(std::int32_t handle, Dcb* dcb);

// Applies rate, data bits, parity, stop bits and flow control in one step; a combination the
// line cannot take fails with ERROR_INVALID_PARAMETER and changes nothing.
std::int32_t SetCommState(std::int32_t handle, const Dcb* dcb);

std::int32_t SetCommTimeouts(std::int32_t handle, const CommTimeouts* timeouts);

// Time-outs end the call successfully: a read with fewer bytes; a write with nothing sent when
// none of it could start, or else with all of it reported written, its rest queued to go out
// before the next write's bytes (a write never reaches the line in part). A hung-up or failing
// device fails the call with ERROR_GEN_FAILURE and is reported once as lost (port_reports.h),
// closing the handle from another thread with ERROR_OPERATION_ABORTED. Every write is counted
// (serial_write_counts.h).
// `overlapped` is ignored: ports are never opened for overlapped I/O.
std::int32_t ReadFile(std::int32_t handle, void* buffer, std::uint32_t toRead, std::uint32_t* read, void* overlapped);
std::int32_t WriteFile(std::int32_t handle, const void* buffer, std::uint32_t toWrite, std::uint32_t* written,
                       void* overlapped);

// PURGE_RXCLEAR and PURGE_TXCLEAR discard the queues; the abort bits have no overlapped
// operations to end here and are accepted as such.
std::int32_t PurgeComm(std::int32_t handle, std::uint32_t flags);

std::int32_t CloseHandle(std::int32_t handle);

} // namespace platform
