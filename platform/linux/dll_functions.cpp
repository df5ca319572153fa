// The program's DLL commands on Linux: the stand-ins over ttys (serial_functions.h), each behind
// a wrapper that unpacks the command's argument words.
#include "platform/dll_functions.h"

#include "serial_functions.h"

namespace platform {
namespace {

// Integer arguments arrive as pointer-sized words; only their low 32 bits are passed on.
std::uint32_t word32(std::uintptr_t w) { return static_cast<std::uint32_t>(w); }
// A handle is the low 32 bits read as signed, so a word whose low half is 0xFFFFFFFF becomes -1
// whatever the upper bits hold.
std::int32_t handleArg(std::uintptr_t w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }
template <typename T> T* pointerArg(std::uintptr_t w) { return reinterpret_cast<T*>(w); }
// The signed result goes back as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
std::uint32_t result(std::int32_t r) { return static_cast<std::uint32_t>(r); }

} // namespace

const DllCalls& systemDllCalls() {
    // Each lambda reads as many words as the argument count given for its name in the shared list
    // (seven for CreateFileA, five for WriteFile and ReadFile, handle first), so a count and its
    // lambda must change together. The lambdas capture nothing, which lets them convert to DllCall
    // pointers inside a constexpr table.
    static constexpr DllCalls calls{
        .createFile =
            [](const std::uintptr_t* a) {
                return result(CreateFileA(pointerArg<const char>(a[0]), word32(a[1]), word32(a[2]),
                                          pointerArg<const void>(a[3]), word32(a[4]), word32(a[5]), handleArg(a[6])));
            },
        .setCommTimeouts =
            [](const std::uintptr_t* a) {
                return result(SetCommTimeouts(handleArg(a[0]), pointerArg<const CommTimeouts>(a[1])));
            },
        .getCommState = [](const std::uintptr_t* a) { return result(GetCommState(handleArg(a[0]), pointerArg<Dcb>(a[1]))); },
        .setCommState =
            [](const std::uintptr_t* a) { return result(SetCommState(handleArg(a[0]), pointerArg<const Dcb>(a[1]))); },
        .writeFile =
            [](const std::uintptr_t* a) {
                return result(WriteFile(handleArg(a[0]), pointerArg<const void>(a[1]), word32(a[2]),
                                        pointerArg<std::uint32_t>(a[3]), pointerArg<void>(a[4])));
            },
        .readFile =
            [](const std::uintptr_t* a) {
                return result(ReadFile(handleArg(a[0]), pointerArg<void>(a[1]), word32(a[2]),
                                       pointerArg<std::uint32_t>(a[3]), pointerArg<void>(a[4])));
            },
        .purgeComm = [](const std::uintptr_t* a) { return result(PurgeComm(handleArg(a[0]), word32(a[1]))); },
        .closeHandle = [](const std::uintptr_t* a) { return result(CloseHandle(handleArg(a[0]))); },
    };
    return calls;
}

// Every function of the list has its stand-in here.
bool systemOffersDllFunction(const char*) { return true; }

} // namespace platform
