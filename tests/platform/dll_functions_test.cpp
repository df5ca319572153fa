/*
 * Checks the table behind findDllFunction. Each listed serial function must be found under several
 * spellings of the library name, and unknown libraries or functions must give null. Calls made
 * through the table with arrays of pointer-sized words must reach a pseudo-terminal. Library names
 * match with any letter case and an optional .dll ending, while function names must match exactly.
 */
#include "platform/dll_functions.h"
#include "platform/linux/serial_functions.h"

#include "pty_port.h"

#include <cstring>

namespace {

using namespace platform;
using testing_platform::PtyPort;

struct Named {
    const char* name;
    std::uint32_t argCount;
};

// Each name with the number of words its call must be given.
constexpr Named serialFunctions[] = {{"CreateFileA", 7},  {"SetCommTimeouts", 2}, {"GetCommState", 2},
                                     {"SetCommState", 2}, {"WriteFile", 5},       {"ReadFile", 5},
                                     {"PurgeComm", 2},    {"CloseHandle", 1}};

TEST(DllFunctions, LibrarySpellingsNameOneTable) {
    for (const auto& f : serialFunctions) {
        const auto* entry = findDllFunction("kernel32.dll", f.name);
        ASSERT_NE(entry, nullptr) << f.name;
        EXPECT_STREQ(entry->name, f.name);
        EXPECT_EQ(entry->argCount, f.argCount) << f.name;
        EXPECT_NE(entry->call, nullptr);
        // Every spelling must return the very same entry pointer, so all of them resolve to one
        // table.
        for (const char* library : {"kernel32", "Kernel32", "KERNEL32.DLL", "Kernel32.Dll"})
            EXPECT_EQ(findDllFunction(library, f.name), entry) << library << " " << f.name;
    }
}

TEST(DllFunctions, UnknownNamesFindNothing) {
    for (const char* library : {"", "user32.dll", "kernel", "kernel32.", "kernel32.dl", "kernel32.dll.dll",
                                "kernel32.exe", " kernel32", ".dll"})
        EXPECT_EQ(findDllFunction(library, "CreateFileA"), nullptr) << library;
    for (const char* function : {"", "createfilea", "CreateFile", "CreateFileW", "Sleep", "CreateFileA "})
        EXPECT_EQ(findDllFunction("kernel32", function), nullptr) << function;
}

class DllCalls : public PtyPort {
protected:
    // Checks the argument count, then passes the words as one contiguous array.
    static std::uint32_t call(const char* function, std::initializer_list<std::uintptr_t> args) {
        const auto* f = findDllFunction("kernel32.dll", function);
        EXPECT_NE(f, nullptr) << function;
        EXPECT_EQ(f->argCount, args.size()) << function;
        return f->call(std::data(args));
    }
    template <typename T> static std::uintptr_t word(T* p) { return reinterpret_cast<std::uintptr_t>(p); }
};

TEST_F(DllCalls, WordArraysReachTheFunctions) {
    const char path[] = "//./COM3";
    // Words above the low 32 bits of integer arguments are not part of them.
    const std::uintptr_t junk = sizeof(std::uintptr_t) > 4 ? ~std::uintptr_t{0xFFFFFFFF} : 0;
    const auto raw = call("CreateFileA", {word(path), junk | 0xC0000000u, 0, 0, 3, 0, 0});
    // Only the low 32 bits form the handle, read as signed; 1 or more means success.
    const auto handle = static_cast<std::int32_t>(raw);
    ASSERT_GE(handle, 1) << "error " << lastError();
    opened.push_back(handle);

    CommTimeouts timeouts{0, 0, 500, 0, 0};
    EXPECT_EQ(call("SetCommTimeouts", {junk | raw, word(&timeouts)}), 1u);
    Dcb dcb{};
    ASSERT_EQ(call("GetCommState", {raw, word(&dcb)}), 1u);
    dcb.BaudRate = 19200;
    EXPECT_EQ(call("SetCommState", {raw, word(&dcb)}), 1u);

    const unsigned char frame[9] = {0x02, 'K', 'V', 0x00, 0x10, 0x0A, 0x0D, 0x7E, 0x03};
    std::uint32_t count = 0;
    EXPECT_EQ(call("WriteFile", {raw, word(frame), junk | 9u, word(&count), 0}), 1u);
    EXPECT_EQ(count, 9u);
    // The nine bytes written must arrive unchanged on the pseudo-terminal's master side.
    EXPECT_EQ(readMaster(9), std::vector<unsigned char>(frame, frame + 9));

    writeMaster({'o', 'k'});
    unsigned char reply[2] = {};
    // The reply is written to the master first, so the read finds it already waiting.
    EXPECT_EQ(call("ReadFile", {raw, word(reply), 2, word(&count), 0}), 1u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::memcmp(reply, "ok", 2), 0);

    EXPECT_EQ(call("PurgeComm", {raw, junk | 0x0Fu}), 1u);
    EXPECT_EQ(call("CloseHandle", {raw}), 1u);
    // A second close of the same handle returns 0 and sets the last error.
    EXPECT_EQ(call("CloseHandle", {raw}), 0u);
    EXPECT_EQ(lastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DllCalls, FailedOpenReturnsAllOnes) {
    // COM03 must not be taken as COM3. The failure comes back as all ones in 32 bits, with the
    // error left in lastError.
    const char path[] = "//./COM03";
    EXPECT_EQ(call("CreateFileA", {word(path), 0, 0, 0, 3, 0, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
