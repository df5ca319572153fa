#include "serial_functions.h"

#include <windows.h>

#include "platform/com_port_name.h"
#include "write_timeout.h"

namespace platform::windows {
namespace {

DWORD word32(std::uintptr_t w) { return static_cast<DWORD>(w); }
HANDLE handleArg(std::uintptr_t w) { return reinterpret_cast<HANDLE>(w); }
template <typename T> T pointerArg(std::uintptr_t w) { return reinterpret_cast<T>(w); }
std::uint32_t result(BOOL r) { return static_cast<std::uint32_t>(r); }
std::uint32_t result(HANDLE h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }

} // namespace

// The program opens "//./COM" followed by text typed into the window: only a port number 1 to 255
// there names a port, so the text can never reach another device or a file.
std::uint32_t createFile(const std::uintptr_t* a) {
    const auto* path = pointerArg<LPCSTR>(a[0]);
    if (!path || !parseComPortName(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(INVALID_HANDLE_VALUE);
    }
    return result(CreateFileA(path, word32(a[1]), word32(a[2]), pointerArg<LPSECURITY_ATTRIBUTES>(a[3]), word32(a[4]),
                              word32(a[5]), handleArg(a[6])));
}

std::uint32_t setCommTimeouts(const std::uintptr_t* a) {
    const auto* asked = pointerArg<const COMMTIMEOUTS*>(a[1]);
    if (!asked) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    COMMTIMEOUTS timeouts = withWholeFrameWrites(*asked);
    return result(SetCommTimeouts(handleArg(a[0]), &timeouts));
}

std::uint32_t getCommState(const std::uintptr_t* a) { return result(GetCommState(handleArg(a[0]), pointerArg<LPDCB>(a[1]))); }

std::uint32_t setCommState(const std::uintptr_t* a) { return result(SetCommState(handleArg(a[0]), pointerArg<LPDCB>(a[1]))); }

std::uint32_t writeFile(const std::uintptr_t* a) {
    return result(WriteFile(handleArg(a[0]), pointerArg<LPCVOID>(a[1]), word32(a[2]), pointerArg<LPDWORD>(a[3]),
                            pointerArg<LPOVERLAPPED>(a[4])));
}

std::uint32_t readFile(const std::uintptr_t* a) {
    return result(ReadFile(handleArg(a[0]), pointerArg<LPVOID>(a[1]), word32(a[2]), pointerArg<LPDWORD>(a[3]),
                           pointerArg<LPOVERLAPPED>(a[4])));
}

std::uint32_t purgeComm(const std::uintptr_t* a) { return result(PurgeComm(handleArg(a[0]), word32(a[1]))); }

std::uint32_t closeHandle(const std::uintptr_t* a) { return result(CloseHandle(handleArg(a[0]))); }

} // namespace platform::windows
