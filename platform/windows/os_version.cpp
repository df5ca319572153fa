// The system's own version numbers. GetVersionEx reports what the executable's manifest claims to
// support, so the numbers come from ntdll's RtlGetVersion, which tells the truth.
#include "platform/os_version.h"

#include <windows.h>

namespace platform {

OsVersion runningOsVersion() {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto get = ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0) return {};
    return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
            static_cast<std::uint32_t>(info.wServicePackMajor << 8 | info.wServicePackMinor)};
}

} // namespace platform
