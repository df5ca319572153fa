// The program's DLL commands are kernel32's own serial functions (serial_functions.h); a name is
// offered only where kernel32 itself exports it.
#include "platform/dll_functions.h"

#include <windows.h>

#include "serial_functions.h"

namespace platform {

const DllCalls& systemDllCalls() {
    static constexpr DllCalls calls{
        .createFile = windows::createFile,
        .setCommTimeouts = windows::setCommTimeouts,
        .getCommState = windows::getCommState,
        .setCommState = windows::setCommState,
        .writeFile = windows::writeFile,
        .readFile = windows::readFile,
        .purgeComm = windows::purgeComm,
        .closeHandle = windows::closeHandle,
    };
    return calls;
}

bool systemOffersDllFunction(const char* function) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel && GetProcAddress(kernel, function);
}

} // namespace platform
