#include "serial_functions.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/com_port_name.h"
#include "platform/port_reports.h"
#include "platform/serial_write_counts.h"
#include "write_timeout.h"

namespace platform::windows {
namespace {

DWORD word32(std::uintptr_t w) { return static_cast<DWORD>(w); }
HANDLE handleArg(std::uintptr_t w) { return reinterpret_cast<HANDLE>(w); }
template <typename T> T pointerArg(std::uintptr_t w) { return reinterpret_cast<T>(w); }
std::uint32_t result(BOOL r) { return static_cast<std::uint32_t>(r); }
std::uint32_t result(HANDLE h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }

// What we keep about each port the program opened.
struct OpenPort {
    std::string name;          // "COM3"
    std::string device;        // what the system maps it to, empty when it does not say
    std::optional<DCB> before; // the line settings as found, taken before our first change
    bool lost = false;         // told once
};

std::mutex portsMutex;
std::map<HANDLE, OpenPort> ports;

// The system's text for `error`, in English like the rest of the console's own lines.
std::string errorText(DWORD error) {
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
    if (n == 0)
        n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    if (n == 0) return "error " + std::to_string(error);
    return std::string(text, n);
}

std::string openFailureReason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "missing";
    // Ports are opened exclusively: a port another program holds is refused this way.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "busy";
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return "not a serial port";
    default: return "failed (" + errorText(error) + ")";
    }
}

// The device behind a port name, as the system maps it ("\Device\Serial0"); empty when unknown.
std::string deviceOf(const std::string& name) {
    char target[512];
    const DWORD n = QueryDosDeviceA(name.c_str(), target, sizeof target);
    return n > 0 ? std::string(target) : std::string();
}

// Errors a read or write meets when the device behind the handle has gone (a USB adapter pulled).
bool deviceWentAway(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BROKEN_PIPE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_FILE_NOT_FOUND: return true;
    default: return false;
    }
}

// A read or write on a port of ours failed: told once per handle, as a lost port. Errors that
// are the caller's own (a bad handle or buffer) or a deliberate abort say nothing of the device.
// The caller's last error is kept.
void reportFailure(HANDLE handle) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_USER_BUFFER ||
        error == ERROR_OPERATION_ABORTED)
        return;
    PortReport report{PortReport::Event::lost, "", "", ""};
    {
        std::lock_guard lock(portsMutex);
        const auto it = ports.find(handle);
        if (it == ports.end() || it->second.lost) return;
        it->second.lost = true;
        report.port = it->second.name;
        report.device = it->second.device;
    }
    report.reason = (deviceWentAway(error) ? "the device went away (" : "failed (") + errorText(error) + ")";
    reportPort(report);
    SetLastError(error);
}

} // namespace

// The program opens "//./COM" followed by text typed into the window: only a port number 1 to 255
// there names a port, so the text can never reach another device or a file. The window says
// nothing when a port does not open, so a report says which port and why (port_reports.h).
std::uint32_t createFile(const std::uintptr_t* a) {
    const auto* path = pointerArg<LPCSTR>(a[0]);
    const auto number = path ? parseComPortName(path) : std::nullopt;
    if (!number) {
        reportPort({PortReport::Event::notOpened, "\"" + printablePortName(path) + "\"", "",
                    "not a port name (COM1 to COM255)"});
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(INVALID_HANDLE_VALUE);
    }
    const std::string name = "COM" + std::to_string(*number);
    const HANDLE handle = CreateFileA(path, word32(a[1]), word32(a[2]), pointerArg<LPSECURITY_ATTRIBUTES>(a[3]),
                                      word32(a[4]), word32(a[5]), handleArg(a[6]));
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        reportPort({PortReport::Event::notOpened, name, deviceOf(name), openFailureReason(error)});
        SetLastError(error);
        return result(handle);
    }
    // A name the system maps to something that is no port (a file, say) opens, but has no line.
    DCB probe{};
    probe.DCBlength = sizeof probe;
    if (!GetCommState(handle, &probe)) {
        CloseHandle(handle);
        reportPort({PortReport::Event::notOpened, name, deviceOf(name), "not a serial port"});
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(INVALID_HANDLE_VALUE);
    }
    std::lock_guard lock(portsMutex);
    ports[handle] = OpenPort{name, deviceOf(name), std::nullopt, false};
    return result(handle);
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

// The line settings as found are kept before the first change, for closeHandle to put back: the
// port is the user's, and another program may expect its own settings on it.
std::uint32_t setCommState(const std::uintptr_t* a) {
    const HANDLE handle = handleArg(a[0]);
    {
        std::lock_guard lock(portsMutex);
        if (const auto it = ports.find(handle); it != ports.end() && !it->second.before) {
            DCB before{};
            before.DCBlength = sizeof before;
            if (GetCommState(handle, &before)) it->second.before = before;
        }
    }
    return result(SetCommState(handle, pointerArg<LPDCB>(a[1])));
}

// A write that went out short (its time-out passed first) counts as dropped: the far end gets a
// cut frame at worst, and the next frame follows whole.
std::uint32_t writeFile(const std::uintptr_t* a) {
    const HANDLE handle = handleArg(a[0]);
    const DWORD asked = word32(a[2]);
    auto* written = pointerArg<LPDWORD>(a[3]);
    const BOOL ok = WriteFile(handle, pointerArg<LPCVOID>(a[1]), asked, written, pointerArg<LPOVERLAPPED>(a[4]));
    if (!ok) {
        reportFailure(handle);
        return result(ok);
    }
    if (asked > 0 && written) countSerialWrite(*written == asked);
    return result(ok);
}

std::uint32_t readFile(const std::uintptr_t* a) {
    const HANDLE handle = handleArg(a[0]);
    const BOOL ok = ReadFile(handle, pointerArg<LPVOID>(a[1]), word32(a[2]), pointerArg<LPDWORD>(a[3]),
                             pointerArg<LPOVERLAPPED>(a[4]));
    if (!ok) reportFailure(handle);
    return result(ok);
}

std::uint32_t purgeComm(const std::uintptr_t* a) { return result(PurgeComm(handleArg(a[0]), word32(a[1]))); }

std::uint32_t closeHandle(const std::uintptr_t* a) {
    const HANDLE handle = handleArg(a[0]);
    std::optional<DCB> before;
    {
        std::lock_guard lock(portsMutex);
        if (const auto it = ports.find(handle); it != ports.end()) {
            before = it->second.before;
            ports.erase(it);
        }
    }
    // A lost port takes no settings; closing it still has to work.
    if (before) SetCommState(handle, &*before);
    return result(CloseHandle(handle));
}

} // namespace platform::windows
