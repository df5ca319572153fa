// Reading the settings file from disk: what is read, what is refused (without blocking or running
// out of memory), and what the port names and the installation directory make of a refusal.
#include "platform/linux/serial_devices.h"
#include "platform/linux/serial_functions.h"
#include "platform/linux/settings_file.h"

#include "support/case_names.h"
#include "child_process.h"
#include "pty_port.h"

#include <sys/stat.h>

#include <cstdlib>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testing_platform::runInChild;
using testing_platform::SettingsDir;
using testing_platform::writeBytes;

// Outcome codes start at 10 so they stay apart from the 1 a child returns for a refusal with the
// wrong message.
enum class Outcome { absent = 10, text = 11, refused = 12 };

// One file kind: how to create it, the expected outcome, text the refusal must contain, and
// whether the read runs unprivileged.
struct FileCase {
    const char* name;
    std::function<void(const fs::path& file)> prepare;
    Outcome outcome;
    const char* reason; // part of the refusal's message
    bool unprivileged = false;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileKinds : public SettingsDir, public ::testing::WithParamInterface<FileCase> {};

// A refusal counts only if its message holds both the reason and the file's path. For example,
// exactly settingsSizeLimit bytes of '#' read as text, one more is refused naming 1048576, and
// "[Ports]" is seven bytes, so its NUL sits at offset 7.
TEST_P(SettingsFileKinds, OnlyARegularTextFileIsRead) {
    const auto& c = GetParam();
    fs::create_directories(dir / "Brevon");
    c.prepare(file());
    if (c.unprivileged) {
        // The directories keep their execute bits so the unprivileged child can reach the file;
        // what it may do beyond that is set by each case.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    // In a child with a time limit: a reader that blocks fails here instead of hanging the suite.
    const auto code = runInChild(
        [&] {
            const auto load = platform::readSettingsFile(file());
            if (!load) {
                std::fprintf(stderr, "%s\n", load.error().c_str());
                const bool named = load.error().find(file().string()) != std::string::npos;
                return load.error().find(c.reason) != std::string::npos && named ? int(Outcome::refused) : 1;
            }
            // A successful read that holds nothing means the file is absent, as in no_file.
            return int(*load ? Outcome::text : Outcome::absent);
        },
        c.unprivileged, std::chrono::seconds(5));
    ASSERT_TRUE(code.has_value()) << "the read blocked or crashed";
    EXPECT_EQ(*code, int(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileKinds,
    ::testing::Values(
        FileCase{"no_file", [](const fs::path&) {}, Outcome::absent, ""},
        FileCase{"regular_file", [](const fs::path& f) { writeBytes(f, "[Ports]\nCOM3=/dev/a\n"); }, Outcome::text, ""},
        FileCase{"link_to_a_regular_file",
                 [](const fs::path& f) {
                     // The relative target resolves beside the link, and a link to a regular file
                     // is read like the file itself.
                     writeBytes(f.parent_path() / "real.conf", "[Ports]\n");
                     fs::create_symlink("real.conf", f);
                 },
                 Outcome::text, ""},
        FileCase{"link_to_dev_zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, Outcome::refused,
                 "character device"},
        FileCase{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, Outcome::refused, "pipe"},
        FileCase{"directory", [](const fs::path& f) { fs::create_directory(f); }, Outcome::refused, "directory"},
        FileCase{"one_byte_over_a_mebibyte",
                 [](const fs::path& f) { writeBytes(f, std::string(platform::settingsSizeLimit + 1, '#')); },
                 Outcome::refused, "larger than 1048576 bytes"},
        FileCase{"a_mebibyte", [](const fs::path& f) { writeBytes(f, std::string(platform::settingsSizeLimit, '#')); },
                 Outcome::text, ""},
        FileCase{"nul_byte", [](const fs::path& f) { writeBytes(f, std::string("[Ports]\0", 8)); }, Outcome::refused,
                 "NUL byte at offset 7"},
        FileCase{"unreadable_file",
                 [](const fs::path& f) {
                     // The directory stays reachable but the file's mode is cleared, so the
                     // failure comes from opening the file.
                     writeBytes(f, "[Ports]\n");
                     fs::permissions(f.parent_path(), fs::perms::owner_all | fs::perms::others_exec);
                     fs::permissions(f, fs::perms::none);
                 },
                 Outcome::refused, "Permission denied", true},
        FileCase{"unreachable_directory",
                 [](const fs::path& f) {
                     // Here the directory itself has no permissions, so even reaching the file
                     // fails.
                     writeBytes(f, "[Ports]\n");
                     fs::permissions(f.parent_path(), fs::perms::none);
                 },
                 Outcome::refused, "Permission denied", true}),
    testing_support::byName);

// Every test on this fixture finds the settings path as a link to /dev/zero, which the reader
// refuses as a character device.
class RefusedSettings : public SettingsDir {
protected:
    void SetUp() override {
        SettingsDir::SetUp();
        fs::create_directories(dir / "Brevon");
        fs::create_symlink("/dev/zero", file());
    }
};

// Port lookup must fail with a message naming COM1 and the settings file, and the path form gives
// no device at all.
TEST_F(RefusedSettings, PortsFailInsteadOfFallingBackToTheDefault) {
    // /dev/ttyS<n-1> might be another physical port than the one the file would have named.
    const auto device = platform::resolvePort(1);
    ASSERT_FALSE(device.has_value());
    EXPECT_NE(device.error().find("COM1: settings file"), std::string::npos) << device.error();
    EXPECT_EQ(platform::serialDeviceForPath("//./COM1"), std::nullopt);

    ::testing::internal::CaptureStderr();
    // The last error is cleared so the code checked below comes from CreateFileA.
    platform::setLastError(0);
    // CreateFileA returns only a handle, so the port name and the reason must appear on standard
    // error while the last error becomes ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(platform::CreateFileA("//./COM1", 0xC0000000u, 0, nullptr, 3, 0, 0), platform::INVALID_HANDLE_VALUE);
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::lastError(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_NE(said.find("cannot open COM1: settings file"), std::string::npos) << said;
    EXPECT_NE(said.find("character device"), std::string::npos) << said;
}

class UnreadableSettings : public SettingsDir {};

// The file is made unreadable and the port resolved in an unprivileged child; resolvePort(3) must
// report Permission denied.
TEST_F(UnreadableSettings, PortsFail) {
    writeSettings("[Ports]\nCOM3=/dev/ttyUSB0\n");
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(dir / "Brevon", fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    // Without root, the owner's own bits are cleared too, so the file stays unreadable however the
    // child runs.
    if (::geteuid() != 0) fs::permissions(file(), fs::perms::none);
    const auto code = runInChild(
        [] {
            const auto device = platform::resolvePort(3);
            if (device) return 1; // neither the entry nor /dev/ttyS2
            return device.error().find("Permission denied") != std::string::npos ? 0 : 2;
        },
        true);
    EXPECT_EQ(code, 0);
}

// readSetting gives no value and names Qel.conf on standard error; lookupSetting must give no
// value either.
TEST_F(RefusedSettings, ReadSettingReportsOnStandardError) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::readSetting("Install", "Path"), std::nullopt);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Qel.conf"), std::string::npos);
    EXPECT_FALSE(platform::lookupSetting("Install", "Path").has_value());
}

// One environment: values for XDG_CONFIG_HOME and HOME, nullptr meaning unset, and the expected
// settings path or none.
struct LocationCase {
    const char* name;
    const char* configHome; // nullptr: unset
    const char* home;
    std::optional<std::string> file;
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class SettingsLocation : public SettingsDir, public ::testing::WithParamInterface<LocationCase> {
protected:
    // HOME is saved here and restored in TearDown, since each case sets or unsets it for the whole
    // process.
    void SetUp() override {
        SettingsDir::SetUp();
        if (const char* home = std::getenv("HOME")) oldHome = home;
    }
    void TearDown() override {
        if (oldHome)
            ::setenv("HOME", oldHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        SettingsDir::TearDown();
    }
    std::optional<std::string> oldHome;
};

// A relative XDG_CONFIG_HOME would name a different file from each directory a program starts
// in: it counts as unset.
TEST_P(SettingsLocation, FollowsTheBaseDirectoryRules) {
    const auto& c = GetParam();
    // A null value unsets the variable; any other value overwrites whatever was there.
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    set("XDG_CONFIG_HOME", c.configHome);
    set("HOME", c.home);
    // For example, "relative" sets XDG_CONFIG_HOME=conf, so the path falls back to
    // /home/u/.config/Brevon/Qel.conf; with HOME unset as well there is no path at all.
    const auto found = platform::settingsFile();
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocation,
    ::testing::Values(LocationCase{"absolute", "/x/conf", "/home/u", "/x/conf/Brevon/Qel.conf"},
                      LocationCase{"relative", "conf", "/home/u", "/home/u/.config/Brevon/Qel.conf"},
                      LocationCase{"dot_relative", "./conf", "/home/u", "/home/u/.config/Brevon/Qel.conf"},
                      LocationCase{"empty", "", "/home/u", "/home/u/.config/Brevon/Qel.conf"},
                      LocationCase{"unset", nullptr, "/home/u", "/home/u/.config/Brevon/Qel.conf"},
                      LocationCase{"relative_without_home", "conf", nullptr, std::nullopt}),
    testing_support::byName);

// One installation case: settings text or no file, the directory expected when the result is
// usable, and whether installDirectory must refuse.
struct InstallCase {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> directory; // the result when usable
    bool refused;
};
void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class InstallDirectory : public SettingsDir, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallDirectory, OnlyAnAbsolutePathIsUsed) {
    const auto& c = GetParam();
    if (c.file) writeSettings(*c.file);
    // Two layers: an error for a refusal, else an optional path that is empty when there is no
    // file or no Path entry.
    const auto result = platform::installDirectory();
    // The refusal message is printed when the result turns out to be an error.
    ASSERT_EQ(!result.has_value(), c.refused) << (result ? "" : result.error());
    if (result) {
        ASSERT_EQ(result->has_value(), c.directory.has_value());
        if (c.directory) {
            // In absolute_with_blank, section and key match regardless of case and the blanks
            // around '=' are dropped, while the inner blank and the trailing slash stay in the
            // path.
            EXPECT_EQ(**result, fs::path(*c.directory));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallDirectory,
    ::testing::Values(InstallCase{"no_file", std::nullopt, std::nullopt, false},
                      InstallCase{"no_entry", "[Ports]\nCOM3=/dev/a\n", std::nullopt, false},
                      InstallCase{"absolute", "[Install]\nPath=/opt/korvane\n", "/opt/korvane", false},
                      InstallCase{"absolute_with_blank", "[install]\npath = /opt/my korvane/\n", "/opt/my korvane/",
                                  false},
                      InstallCase{"relative", "[Install]\nPath=lib\n", std::nullopt, true},
                      InstallCase{"dot_relative", "[Install]\nPath=./lib\n", std::nullopt, true},
                      InstallCase{"empty", "[Install]\nPath=\n", std::nullopt, true},
                      InstallCase{"not_text", std::string("[Install]\nPath=/opt\0", 20), std::nullopt, true}),
    testing_support::byName);

} // namespace
