// Drives a COM port through the program's eight DLL commands as the serial port object does:
// open, line settings, time-outs, one frame, purge and close. Run under Wine with the port mapped
// to a pseudo-terminal whose far end the calling test reads. With --state, only prints the port's
// line settings (its DCB) as the system gives them, changing nothing, for a test to compare.
//   serial_probe PORT_PATH
//   serial_probe --state PORT_PATH
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/dll_functions.h"

namespace {

std::uint32_t call(const char* function, std::initializer_list<std::uintptr_t> args) {
    const auto* f = platform::findDllFunction("kernel32", function);
    if (!f || f->argCount != args.size()) {
        std::fprintf(stderr, "serial_probe: %s is not a DLL command of %zu words\n", function, args.size());
        ExitProcess(3);
    }
    return f->call(args.begin());
}

template <typename T> std::uintptr_t address(T* p) { return reinterpret_cast<std::uintptr_t>(p); }

int printState(const char* path) {
    const HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return std::fprintf(stderr, "serial_probe: CreateFileA(%s) failed with %lu\n", path, GetLastError()), 1;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const BOOL read = GetCommState(port, &dcb);
    CloseHandle(port);
    if (!read) return std::fputs("serial_probe: GetCommState failed\n", stderr), 1;
    // Every field but the structure's own length.
    DWORD flags = 0;
    std::memcpy(&flags, reinterpret_cast<const char*>(&dcb) + offsetof(DCB, BaudRate) + sizeof dcb.BaudRate, sizeof flags);
    std::printf("baud %lu flags 0x%08lX xon %u xoff %u bits %u parity %u stop %u chars %d %d %d %d %d\n",
                dcb.BaudRate, flags, dcb.XonLim, dcb.XoffLim, dcb.ByteSize, dcb.Parity, dcb.StopBits, dcb.XonChar,
                dcb.XoffChar, dcb.ErrorChar, dcb.EofChar, dcb.EvtChar);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--state")) return printState(argv[2]);
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: serial_probe PORT_PATH\n       serial_probe --state PORT_PATH\n",
                   argc == 2 && !std::strcmp(argv[1], "--help") ? stdout : stderr);
        return argc == 2 && !std::strcmp(argv[1], "--help") ? 0 : 2;
    }
    const auto handle =
        call("CreateFileA", {address(argv[1]), GENERIC_READ | GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0});
    if (handle == 0xFFFFFFFFu) {
        std::fprintf(stderr, "serial_probe: CreateFileA(%s) failed with %lu\n", argv[1], GetLastError());
        return 1;
    }
    DCB dcb{};
    if (!call("GetCommState", {handle, address(&dcb)}))
        return std::fputs("serial_probe: GetCommState failed\n", stderr), 1;
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!call("SetCommState", {handle, address(&dcb)}))
        return std::fputs("serial_probe: SetCommState failed\n", stderr), 1;
    COMMTIMEOUTS asked{0, 1, 0, 0, 1};
    if (!call("SetCommTimeouts", {handle, address(&asked)}))
        return std::fputs("serial_probe: SetCommTimeouts failed\n", stderr), 1;
    COMMTIMEOUTS given{};
    GetCommTimeouts(reinterpret_cast<HANDLE>(handle), &given);
    std::printf("write time-out %lu ms\n", given.WriteTotalTimeoutConstant);
    const unsigned char frame[9] = {0x00, 0x00, 0x0A, 0x01, 0x00, 0x0E, 0x00, 0xAB, 0xCD};
    DWORD written = 0;
    if (!call("WriteFile", {handle, address(frame), sizeof frame, address(&written), 0}) || written != sizeof frame)
        return std::fprintf(stderr, "serial_probe: WriteFile wrote %lu bytes\n", written), 1;
    std::printf("wrote %lu bytes\n", written);
    Sleep(200); // the far end reads before the purge could discard anything still queued
    call("PurgeComm", {handle, 0x0F});
    if (!call("CloseHandle", {handle})) return std::fputs("serial_probe: CloseHandle failed\n", stderr), 1;
    std::puts("closed");
    return 0;
}
