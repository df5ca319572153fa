// The serial port object: one COM port opened by name, written and read as byte sets, purged and
// closed, all through the program's DLL commands. The program keeps one instance, `portObject`.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/values.h"

namespace serial {

struct SerialPort;

// The class's method table, in slot order. Every method takes the variable that holds the object.
struct SerialPortMethods {
    void (*destroy)(SerialPort** self);
    SerialPort* (*copy)(SerialPort** self);
    bool (*open)(SerialPort** self, const char* const* portName, std::int32_t rate, std::int32_t dataBits,
                 std::int32_t stopBits, std::int32_t parity);
    std::int32_t (*configure)(SerialPort** self, std::int32_t rate, std::int32_t dataBits, std::int32_t stopBits,
                              std::int32_t parity);
    std::int32_t (*write)(SerialPort** self, runtime::ByteSetRef const* bytes);
    std::int32_t (*read)(SerialPort** self, runtime::ByteSetRef* buffer);
    std::int32_t (*readAtLeast)(SerialPort** self, runtime::ByteSetRef* collected, std::int32_t bufferSize,
                                std::int32_t wanted);
    std::int32_t (*close)(SerialPort** self);
    bool (*isOpen)(SerialPort** self);
};

struct SerialPort {
    const SerialPortMethods* methods;
    std::int32_t portHandle; // open exactly when > 0; -1 after a failed open
};

extern const SerialPortMethods serialPortMethods;

// A new closed port object (handle 0) in a block from the runtime.
SerialPort* createSerialPort();

// Line settings the platform takes as codes.
namespace stopBits {
inline constexpr std::int32_t one = 0;
inline constexpr std::int32_t two = 2;
} // namespace stopBits

// The time-outs `open` sets, as the program image stores them: ReadIntervalTimeout 0,
// ReadTotalTimeoutMultiplier 1, ReadTotalTimeoutConstant 0, WriteTotalTimeoutMultiplier 0. A read
// of n bytes returns after about n ms with what has come.
inline constexpr std::array<std::uint32_t, 4> portTimeouts{0, 1, 0, 0};
// WriteTotalTimeoutConstant, ours to choose: as short as asking allows, since writes run on the
// UI thread and a frame that finds no room is worth less than the next one, 100 ms later. What
// a write then waits is the platform's: on Linux it finds room within 1 ms or is dropped; on
// Windows a write to a real UART returns only once its bytes have left, so the platform raises
// the wait to 50 ms there rather than cut a frame.
inline constexpr std::uint32_t writeTotalTimeoutMs = 1;

// `open` names the device this and the port name: "//./COM3".
inline constexpr char devicePrefix[] = "//./";

// How long readAtLeast waits for the bytes it wants before it gives up with what it has.
inline constexpr std::int32_t readAtLeastPatienceMs = 2000;

} // namespace serial
