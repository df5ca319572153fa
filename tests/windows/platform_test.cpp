// The Windows platform layer: the program's DLL commands found in kernel32 itself, the port-name
// rule in front of CreateFileA, the write time-out a port gets, and the registry as the settings
// store.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dll_functions.h"
#include "platform/port_reports.h"
#include "platform/settings_store.h"
#include "platform/windows/write_timeout.h"
#include "support/case_names.h"

namespace {

// One lookup case: the library and function names handed to findDllFunction, and the argument
// count, in words, that the found entry must report.
struct Lookup {
    const char* name;
    const char* library;
    const char* function;
    std::uint32_t argCount; // 0: not found
};

class DllFunctionLookup : public testing::TestWithParam<Lookup> {};

// A zero count marks a name the table must not hold, so the lookup has to return null; any other
// case must find an entry whose name is the function asked for and whose count matches.
TEST_P(DllFunctionLookup, FindsKernelFunctionsOnly) {
    const auto& c = GetParam();
    const auto* found = platform::findDllFunction(c.library, c.function);
    if (c.argCount == 0) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, c.function);
    EXPECT_EQ(found->argCount, c.argCount);
}

// The library name matches in any letter case and with or without ".dll", but the function name
// must match exactly, so createfilea finds nothing. Real kernel32 functions outside the program's
// table, the same function under user32, a full path to kernel32.dll and an empty library name all
// come back null.
INSTANTIATE_TEST_SUITE_P(Names, DllFunctionLookup,
                         testing::Values(Lookup{"createFile", "kernel32.dll", "CreateFileA", 7},
                                         Lookup{"setCommTimeouts", "kernel32", "SetCommTimeouts", 2},
                                         Lookup{"getCommState", "kernel32", "GetCommState", 2},
                                         Lookup{"setCommState", "kernel32", "SetCommState", 2},
                                         Lookup{"writeFile", "kernel32", "WriteFile", 5},
                                         Lookup{"readFile", "kernel32.dll", "ReadFile", 5},
                                         Lookup{"purgeComm", "KERNEL32", "PurgeComm", 2},
                                         Lookup{"closeHandle", "Kernel32", "CloseHandle", 1},
                                         // Real kernel32 functions the program does not declare, and other libraries.
                                         Lookup{"undeclaredFunction", "kernel32", "DeleteFileA", 0},
                                         Lookup{"functionCaseMatters", "kernel32", "createfilea", 0},
                                         Lookup{"otherLibrary", "user32", "CreateFileA", 0},
                                         Lookup{"libraryPath", "C:\\windows\\system32\\kernel32.dll", "CreateFileA", 0},
                                         Lookup{"emptyLibrary", "", "CloseHandle", 0}),
                         testing_support::byName);

// One refused case: a label and the path handed to CreateFileA through the program's own command.
struct Refused {
    const char* name;
    std::string path;
};

// gtest prints a failing parameter through this, so a failure shows the path instead of the
// struct's raw bytes.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.path; }

// What the port functions reported during a test.
std::vector<platform::PortReport> reports;
// Installed as the global report listener; since reports is shared by every test, the fixture
// clears it and removes the listener around each one.
void keepReport(const platform::PortReport& report) { reports.push_back(report); }

class CreateFileRefuses : public testing::TestWithParam<Refused> {
protected:
    // Clearing before the listener goes in means each test sees only the reports its own call
    // produced.
    void SetUp() override {
        reports.clear();
        platform::setPortReportListener(keepReport);
    }
    // Without this, a later test would keep appending to reports through a listener it never
    // installed.
    void TearDown() override { platform::setPortReportListener(nullptr); }
};

// None of these is a port, however the system would read it: nothing is opened.
TEST_P(CreateFileRefuses, AnythingButComOneToTwoFiftyFive) {
    const auto* createFile = platform::findDllFunction("kernel32", "CreateFileA");
    ASSERT_NE(createFile, nullptr);
    // The seven words in CreateFileA's order: the path, read and write access, no sharing, no
    // security attributes, OPEN_EXISTING, no flags and no template handle.
    const std::uintptr_t args[] = {reinterpret_cast<std::uintptr_t>(GetParam().path.c_str()),
                                   GENERIC_READ | GENERIC_WRITE,
                                   0,
                                   0,
                                   OPEN_EXISTING,
                                   0,
                                   0};
    // Zeroed first so the error checked below is the one this call set, not one left over from an
    // earlier call.
    SetLastError(0);
    const auto handle = createFile->call(args);
    const DWORD error = GetLastError();
    // The command returns a 32-bit word, so a failed open shows as INVALID_HANDLE_VALUE cut to
    // 0xFFFFFFFF.
    EXPECT_EQ(handle, 0xFFFFFFFFu) << "opened " << GetParam().path;
    // If a path ever got through, the handle is closed so the test does not keep a file or device
    // open.
    if (handle != 0xFFFFFFFFu) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)));
    // A refused name fails the way a missing file does, so the caller sees ERROR_FILE_NOT_FOUND
    // either way.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Told once, as on Linux: the window says nothing of a port that did not open.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, platform::PortReport::Event::notOpened);
    EXPECT_EQ(reports[0].reason, "not a port name (COM1 to COM255)");
    // The port field carries the refused name in quotes rather than as a bare port name.
    EXPECT_TRUE(reports[0].port.starts_with('"')) << reports[0].port;
}

// A port name that leads nowhere: the report names the port and why.
TEST_F(CreateFileRefuses, AMissingPortIsToldAsMissing) {
    const auto* createFile = platform::findDllFunction("kernel32", "CreateFileA");
    ASSERT_NE(createFile, nullptr);
    // COM200 passes the name rule, so this failure comes from the system finding no such port, not
    // from the rule.
    const std::string path = "//./COM200";
    const std::uintptr_t args[] = {reinterpret_cast<std::uintptr_t>(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0, 0,
                                   OPEN_EXISTING, 0, 0};
    SetLastError(0);
    EXPECT_EQ(createFile->call(args), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "the caller's error is kept";
    ASSERT_EQ(reports.size(), 1u);
    // The report line gives the port without its device prefix and the reason as missing.
    EXPECT_EQ(reports[0].line(), "cannot open COM200: missing");
}

// A name passes only as a device prefix followed by COMn, with n from 1 to 255 and no leading
// zero. Each case breaks that in one way: a plain file, a file or another device behind the
// prefix, a path climbing out of a port, the numbers 0 and 256, a leading zero, text after the
// number, mixed separators, and no prefix at all.
INSTANTIATE_TEST_SUITE_P(Paths, CreateFileRefuses,
                         testing::Values(Refused{"existingFile", "C:\\windows\\win.ini"},
                                         Refused{"fileBehindDevicePrefix", "//./C:/windows/win.ini"},
                                         Refused{"climbsOutOfThePort", "//./COM1/../C:/windows/win.ini"},
                                         Refused{"otherDevice", "//./PhysicalDrive0"}, Refused{"portZero", "//./COM0"},
                                         Refused{"port256", "//./COM256"}, Refused{"leadingZero", "//./COM03"},
                                         Refused{"trailingText", "\\\\.\\COM1x"},
                                         Refused{"mixedSeparators", "//.\\COM1"}, Refused{"noPrefix", "COM1"}),
                         testing_support::byName);

// One write time-out case: the write multiplier and constant asked for, and the constant
// withWholeFrameWrites must hand back.
struct Timeouts {
    const char* name;
    DWORD multiplier;
    DWORD constant;
    DWORD constantAfter;
};

class WriteTimeout : public testing::TestWithParam<Timeouts> {};

// Only the write constant may change; the read fields and the write multiplier pass through as
// asked.
TEST_P(WriteTimeout, LetsAWholeFrameLeave) {
    const auto& c = GetParam();
    // COMMTIMEOUTS field order is read interval, read multiplier, read constant, write multiplier,
    // write constant; the reads get 1, 2 and 3 so any change to them shows.
    const COMMTIMEOUTS asked{1, 2, 3, c.multiplier, c.constant};
    const COMMTIMEOUTS given = platform::withWholeFrameWrites(asked);
    EXPECT_EQ(given.WriteTotalTimeoutConstant, c.constantAfter);
    EXPECT_EQ(given.WriteTotalTimeoutMultiplier, c.multiplier);
    EXPECT_EQ(given.ReadIntervalTimeout, 1u);
    EXPECT_EQ(given.ReadTotalTimeoutMultiplier, 2u);
    EXPECT_EQ(given.ReadTotalTimeoutConstant, 3u);
}

// A constant below wholeFrameWriteMs is raised to it, whether it is 1 or one short of the floor,
// and 500 is kept as it is. A multiplier with a zero constant still gets the floor, but both at
// zero, which on Windows means writes have no total time-out, stays zero.
INSTANTIATE_TEST_SUITE_P(Asked, WriteTimeout,
                         testing::Values(Timeouts{"theProgramsOneMillisecond", 0, 1, platform::wholeFrameWriteMs},
                                         Timeouts{"justBelowTheFloor", 0, platform::wholeFrameWriteMs - 1,
                                                  platform::wholeFrameWriteMs},
                                         Timeouts{"longerKept", 0, 500, 500},
                                         Timeouts{"multiplierAloneGetsTheFloor", 2, 0, platform::wholeFrameWriteMs},
                                         Timeouts{"noLimitKept", 0, 0, 0}),
                         testing_support::byName);

// One settings case: store fills the key before the lookup, and expected is a string, nullopt for
// no value, or an error message.
struct Stored {
    const char* name;
    std::function<void(HKEY)> store; // null: the section's key is not there
    std::expected<std::optional<std::string>, std::string> expected;
};

class SettingsStore : public testing::TestWithParam<Stored> {
protected:
    // The key lookupSetting is expected to read for the section "Keys".
    static constexpr const char* section = "Software\\Brevon\\Qel\\Keys";
    // The whole tree is deleted before and after, so each case starts with no key and leaves none;
    // a failed delete when nothing is there is ignored.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brevon"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brevon"); }
};

TEST_P(SettingsStore, ReadsStringValuesOfTheSectionsKey) {
    const auto& c = GetParam();
    if (c.store) {
        HKEY key = nullptr;
        // Creating the key also creates any missing keys above it; write access is all that
        // storing values needs.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, section, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        c.store(key);
        RegCloseKey(key);
    }
    // Every case reads the same value, GameReset, so the cases differ only in what was stored.
    EXPECT_EQ(platform::lookupSetting("Keys", "GameReset"), c.expected);
}

// The stored size counts the terminating NUL, as REG_SZ data normally carries it.
void setString(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

// 3000 characters, far past MAX_PATH, so the reader cannot get by with a path-sized buffer.
const std::string longValue(3000, 'k');

// A missing key and a key without the value both read as no setting rather than as an error; an
// empty string is a value and stays distinct from none. A value of the wrong type is the one
// error, and its message names the full key path and the value.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsStore,
    testing::Values(Stored{"noKey", nullptr, std::nullopt},
                    Stored{"noValue", [](HKEY key) { setString(key, "GameStartStop", "G"); }, std::nullopt},
                    Stored{"text", [](HKEY key) { setString(key, "GameReset", "F6;Ctrl+R"); }, "F6;Ctrl+R"},
                    Stored{"empty", [](HKEY key) { setString(key, "GameReset", ""); }, ""},
                    Stored{"longerThanAPath", [](HKEY key) { setString(key, "GameReset", longValue); }, longValue},
                    // Stored without its terminator: read up to the stored length only.
                    Stored{"unterminated",
                           [](HKEY key) {
                               // Two bytes: the letters only, with no NUL after them.
                               RegSetValueExA(key, "GameReset", 0, REG_SZ, reinterpret_cast<const BYTE*>("F7"), 2);
                           },
                           "F7"},
                    Stored{"notAString",
                           [](HKEY key) {
                               // A REG_DWORD, so the reader must refuse it instead of reading its
                               // four bytes as text.
                               const DWORD number = 7;
                               RegSetValueExA(key, "GameReset", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                              sizeof number);
                           },
                           std::unexpected(std::string("HKEY_CURRENT_USER\\Software\\Brevon\\Qel\\Keys: value "
                                                       "GameReset is not a string (REG_SZ)"))}),
    testing_support::byName);

// The names a section holds, as the session lists them to tell the ones that name no action.
struct Listed {
    const char* name;
    std::function<void(HKEY)> store; // null: the section's key is not there
    // Expected names in sorted order, since the test sorts what it gets.
    std::vector<std::string> expected;
};

class SettingNamesCases : public testing::TestWithParam<Listed> {
protected:
    // The same clean slate as the settings fixture: no key before the case, none after.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brevon"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brevon"); }
};

TEST_P(SettingNamesCases, ListsEveryNamedValueOfTheSection) {
    const auto& c = GetParam();
    if (c.store) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brevon\\Qel\\Keys", 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        c.store(key);
        RegCloseKey(key);
    }
    // A missing key must give an empty list, not an error, which the next line checks.
    auto names = platform::settingNames("Keys");
    ASSERT_TRUE(names.has_value()) << names.error();
    // Sorted because the test does not depend on the order in which the registry enumerates
    // values.
    std::ranges::sort(*names);
    EXPECT_EQ(*names, c.expected);
}

// No key and an empty key both list nothing; several values list all their names, including one a
// letter short of another; the default value is left out; a name outside ASCII comes back as
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingNamesCases,
    testing::Values(Listed{"noKey", nullptr, {}},
                    Listed{"empty", [](HKEY) {}, {}},
                    Listed{"several",
                           [](HKEY key) {
                               setString(key, "GameReset", "G");
                               // One letter short of GameReset, and still listed as a name of its
                               // own.
                               setString(key, "GameRest", "H");
                           },
                           {"GameReset", "GameRest"}},
                    // The key's default value has no name an action could have.
                    Listed{"defaultValueLeftOut",
                           [](HKEY key) {
                               // A null name writes the key's default value.
                               setString(key, nullptr, "x");
                               setString(key, "Settings", "F6");
                           },
                           {"Settings"}},
                    Listed{"nonAsciiNameAsUtf8",
                           [](HKEY key) {
                               // Stored through the wide API so the name is outside ASCII whatever
                               // the code page; the size counts two characters and the NUL.
                               RegSetValueExW(key, L"\u8bbe\u7f6e", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"F6"),
                                              3 * sizeof(wchar_t));
                           },
                           {"\xE8\xAE\xBE\xE7\xBD\xAE"}}),
    testing_support::byName);

} // namespace
