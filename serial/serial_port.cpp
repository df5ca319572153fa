/*
 * Implements the serial port class's nine methods over the program's DLL commands and publishes
 * them as the method table each port object points to. Every method takes the variable holding the
 * object and works on its portHandle, which open sets from CreateFile and close clears once
 * CloseHandle succeeds; write, read and readAtLeast call close when a transfer fails. Each DLL
 * call carries an ErrorSite of the routine's identifier and a statement position, so a mismatched
 * declaration ends the program with runtime error 6 there. Byte sets live in runtime blocks held
 * by the caller's variables, which these methods release and replace.
 */
#include "serial_port.h"

#include <array>

#include "dll_commands.h"
#include "runtime/commands.h"
#include "runtime/generic_routines.h"
#include "runtime/services.h"

namespace serial {
namespace {

using runtime::ErrorSite;
using runtime::OwnedByteSet;
using runtime::OwnedText;

// The platform's CreateFile access rights, combined so the port is opened for both reading and
// writing.
constexpr std::uint32_t genericRead = 0x80000000;
constexpr std::uint32_t genericWrite = 0x40000000;
constexpr std::uint32_t openExisting = 3;
constexpr std::uint32_t purgeAll = 0x0F; // abort and clear both directions
// Size of the platform's DCB structure, the block GetCommState fills and SetCommState takes.
constexpr std::uint32_t dcbSize = 28;
constexpr std::int32_t defaultRate = 9600;
constexpr std::int32_t defaultDataBits = 8;
constexpr std::int32_t defaultReadSize = 100;

// The stored four time-outs, then WriteTotalTimeoutConstant, as SetCommTimeouts takes them.
constexpr std::array<std::uint32_t, 5> allTimeouts{portTimeouts[0], portTimeouts[1], portTimeouts[2], portTimeouts[3],
                                                   writeTotalTimeoutMs};

// Widens through uint32, so -1 becomes the 32-bit word 0xFFFFFFFF rather than a sign-extended
// 64-bit value.
std::uintptr_t word(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::uintptr_t word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
// Null, the empty byte set, passes a null data pointer.
const void* dataOf(const runtime::ByteSetHeader* set) { return set ? runtime::byteSetData(set) : nullptr; }

bool isOpen(SerialPort** self) { return (*self)->portHandle > 0; }

std::int32_t close(SerialPort** self) {
    // Returns 0 both when the port was already closed and when CloseHandle refuses.
    if (!isOpen(self)) return 0;
    const auto handle = word((*self)->portHandle);
    // Purging first drops whatever is still queued in either direction; its result is not checked.
    runtime::callDllCommand(dll::purgeComm, {handle, purgeAll}, {routineId::close, 1});
    const auto closed =
        static_cast<std::int32_t>(runtime::callDllCommand(dll::closeHandle, {handle}, {routineId::close, 2}));
    // A refused CloseHandle keeps the handle, so the port still counts as open.
    if (closed) (*self)->portHandle = 0;
    return closed;
}

// Stores the low byte of `value` at 1-based `index` of the block, checked like every element access.
void storeByte(runtime::ByteSetRef block, std::int64_t index, std::int64_t value, ErrorSite site) {
    *static_cast<std::uint8_t*>(runtime::elementAt(block, index, 1, site)) = static_cast<std::uint8_t>(value & 0xFF);
}

std::int32_t configure(SerialPort** self, std::int32_t rate, std::int32_t dataBits, std::int32_t stopBits,
                       std::int32_t parity) {
    if (!isOpen(self)) return 0;
    // GetCommState fills this block, so every field not stored below keeps the port's current
    // setting.
    OwnedByteSet dcb = runtime::command::zeroBytes(dcbSize);
    const auto handle = word((*self)->portHandle);
    if (!runtime::callDllCommand(dll::getCommState, {handle, word(dataOf(dcb.get()))}, {routineId::configure, 1}))
        return 0;

    storeByte(dcb.get(), 1, dcbSize, {routineId::configure, 2}); // DCBlength (the upper bytes stay 0)
    // A rate of 0 or below becomes 9600.
    OwnedByteSet rateBytes = runtime::command::toByteSet(rate > 0 ? rate : defaultRate);
    for (std::int64_t i = 1; i <= 4; ++i) {
        // Reads report at positions 3 to 6 and stores at 7 to 10: i = 1 gives 3 and 7, i = 4 gives
        // 6 and 10.
        const auto position = static_cast<std::uint32_t>(2 + i);
        const auto byte =
            *static_cast<std::uint8_t*>(runtime::elementAt(rateBytes.get(), i, 1, {routineId::configure, position}));
        // Copies the four bytes toByteSet gives for the rate, in order, into DCB bytes 5 to 8.
        storeByte(dcb.get(), 4 + i, byte, {routineId::configure, position + 4}); // BaudRate
    }
    // Only the low byte counts, so both 0 and 256 fall back to 8 data bits.
    const auto byteSize = dataBits & 0xFF;
    // 1-based bytes 19, 20 and 21 are the DCB's ByteSize, Parity and StopBits; parity and stop
    // bits go in as codes, unchanged.
    storeByte(dcb.get(), 19, byteSize ? byteSize : defaultDataBits, {routineId::configure, 11});
    storeByte(dcb.get(), 20, parity & 0xFF, {routineId::configure, 12});
    storeByte(dcb.get(), 21, stopBits & 0xFF, {routineId::configure, 13});
    // Returns SetCommState's result, nonzero on success; a closed port or a failed GetCommState
    // gives 0 before it.
    return static_cast<std::int32_t>(
        runtime::callDllCommand(dll::setCommState, {handle, word(dataOf(dcb.get()))}, {routineId::configure, 14}));
}

bool open(SerialPort** self, const char* const* portName, std::int32_t rate, std::int32_t dataBits,
          std::int32_t stopBits, std::int32_t parity) {
    // Closing first releases any handle from an earlier open, so a reopen never leaves one behind.
    close(self);
    OwnedText path = runtime::concatText({devicePrefix, *portName});
    (*self)->portHandle = static_cast<std::int32_t>(runtime::callDllCommand(
        dll::createFile, {word(path.get()), genericRead | genericWrite, 0, 0, openExisting, 0, 0},
        {routineId::open, 1}));
    // The handle was truncated to 32 bits above; the platform's failure value then reads as -1 and
    // fails this check.
    if (isOpen(self)) {
        // The port stays open even where the platform refuses these.
        configure(self, rate, dataBits, stopBits, parity);
        // The five words go as one pointer, in the field order of the platform's time-outs
        // structure.
        runtime::callDllCommand(dll::setCommTimeouts, {word((*self)->portHandle), word(allTimeouts.data())},
                                {routineId::open, 2});
    }
    // Reports only whether CreateFile gave a positive handle, whatever configure and
    // SetCommTimeouts returned.
    return isOpen(self);
}

std::int32_t write(SerialPort** self, runtime::ByteSetRef const* bytes) {
    // -1 tells a closed port apart from a write of 0 bytes.
    if (!isOpen(self)) return -1;
    std::uint32_t written = 0;
    // The whole byte set is written in one call; the empty set passes a null data pointer.
    const auto count = static_cast<std::uint32_t>(runtime::command::byteSetLength(*bytes));
    const auto ok = runtime::callDllCommand(dll::writeFile,
                                            {word((*self)->portHandle), word(dataOf(*bytes)), count, word(&written), 0},
                                            {routineId::write, 1});
    // A failed write is taken as a lost port: it is closed, so later calls return -1 until it is
    // opened again.
    if (!ok) {
        close(self);
        return -1;
    }
    return static_cast<std::int32_t>(written);
}

std::int32_t read(SerialPort** self, runtime::ByteSetRef* buffer) {
    if (!isOpen(self)) return -1;
    auto size = runtime::command::byteSetLength(*buffer);
    // A buffer of length 0 is released and replaced by 100 zero bytes, which then caps this read
    // at 100.
    if (size == 0) {
        runtime::release(*buffer);
        *buffer = runtime::command::zeroBytes(defaultReadSize).take();
        size = defaultReadSize;
    }
    std::uint32_t got = 0;
    const auto ok = runtime::callDllCommand(
        dll::readFile,
        {word((*self)->portHandle), word(dataOf(*buffer)), static_cast<std::uint32_t>(size), word(&got), 0},
        {routineId::read, 1});
    // On failure the buffer is released and left null, the empty set, before the port is closed.
    if (!ok) {
        runtime::release(*buffer);
        *buffer = nullptr;
        close(self);
        return -1;
    }
    // Keeps only the bytes that came: with a 100-byte buffer and 7 arriving, the caller's variable
    // ends as a 7-byte set and 7 is returned.
    OwnedByteSet cut = runtime::command::byteSetLeft(*buffer, static_cast<std::int32_t>(got));
    runtime::release(*buffer);
    *buffer = cut.take();
    return static_cast<std::int32_t>(got);
}

// Ends once this call has received at least `wanted` bytes and at least one, or when nothing has
// come for `readAtLeastPatienceMs` in all: a silent line must not hold the program for ever.
std::int32_t readAtLeast(SerialPort** self, runtime::ByteSetRef* collected, std::int32_t bufferSize,
                         std::int32_t wanted) {
    if (!isOpen(self)) return -1;
    // Only 0 is replaced by 100; the scratch block is reused by every read in the loop.
    if (bufferSize == 0) bufferSize = defaultReadSize;
    OwnedByteSet scratch = runtime::command::zeroBytes(bufferSize);
    // wanted is capped at one buffer's worth, so wanted 500 with a 100-byte buffer ends after 100
    // bytes.
    if (wanted > bufferSize) wanted = bufferSize;
    std::int64_t waitedMs = 0; // each empty read waits about one millisecond per byte asked for
    for (;;) {
        std::uint32_t got = 0;
        const auto ok = runtime::callDllCommand(dll::readFile,
                                                {word((*self)->portHandle), word(dataOf(scratch.get())),
                                                 static_cast<std::uint32_t>(bufferSize), word(&got), 0},
                                                {routineId::readAtLeast, 1});
        if (!ok) {
            close(self);
            return -1;
        }
        if (got > 0) {
            OwnedByteSet piece = runtime::command::byteSetLeft(scratch.get(), static_cast<std::int32_t>(got));
            // Each piece is appended to what the caller's variable already held; the call does not
            // empty it first.
            OwnedByteSet joined = runtime::concatByteSets({*collected, piece.get()});
            runtime::release(*collected);
            *collected = joined.take();
            // With wanted 10 and pieces of 4 then 7, wanted goes 10, 6, -1 and the loop ends after
            // the second piece.
            wanted -= static_cast<std::int32_t>(got);
            if (wanted <= 0) break;
        } else if ((waitedMs += bufferSize) >= readAtLeastPatienceMs) {
            break;
        }
    }
    // Returns the length of the whole collected set, counting bytes it held before the call.
    return runtime::command::byteSetLength(*collected);
}

// Destroying an object only closes its port; the object's block is not released here.
void destroy(SerialPort** self) { close(self); }

// The copy gets the same method table and the same handle, so both objects then name one open
// port.
SerialPort* copy(SerialPort** self) {
    auto* object = static_cast<SerialPort*>(runtime::allocate(sizeof(SerialPort)));
    object->methods = (*self)->methods;
    object->portHandle = (*self)->portHandle;
    return object;
}

} // namespace

// Initialised in SerialPortMethods' field order, which is the class's slot order.
const SerialPortMethods serialPortMethods{destroy, copy, open, configure, write, read, readAtLeast, close, isOpen};

// Takes its block from the runtime's allocator, as copy does, and starts closed.
SerialPort* createSerialPort() {
    auto* object = static_cast<SerialPort*>(runtime::allocate(sizeof(SerialPort)));
    object->methods = &serialPortMethods;
    object->portHandle = 0;
    return object;
}

} // namespace serial
