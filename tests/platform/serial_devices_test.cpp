/*
 * Checks how a port path becomes a port number and how that number becomes a device.
 * `parseComPortName` accepts only `//./COMn` or `\\.\COMn`, in any letter case, with n from 1 to
 * 255 and no leading zero. `serialDeviceForPort` and `serialDeviceForPath` return the device that
 * an absolute `[Ports]` entry names, or `/dev/ttyS(n-1)` when the port has no entry.
 * `deviceForPort` applies the same rule to settings that have already been loaded and also says
 * whether the device came from an entry. It refuses instead of falling back when the file is
 * unusable, the entry is unusable or the number is out of range.
 */
#include "platform/linux/serial_devices.h"

#include "pty_port.h"
#include "support/case_names.h"

#include <optional>

namespace {

using testing_platform::SettingsDir;

// An empty `port` marks a path that must be rejected.
struct NameCase {
    const char* path;
    std::optional<unsigned> port;
};
// The path is printed in quotes so that the empty case and cases with trailing spaces stay visible
// in test output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PortNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNames, ParseOnlyExactPortNames) {
    // Every case checks the whole result, so an accepted path must also yield the exact number:
    // `//./COM100` gives 100, not 1 or 10.
    EXPECT_EQ(platform::parseComPortName(GetParam().path), GetParam().port) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, PortNames,
    ::testing::Values(NameCase{"//./COM1", 1}, NameCase{"//./COM3", 3}, NameCase{"\\\\.\\COM3", 3},
                      NameCase{"//./COM10", 10}, NameCase{"//./COM100", 100}, NameCase{"//./COM255", 255},
                      NameCase{"//./com7", 7}, NameCase{"\\\\.\\Com12", 12}),
    testing_support::indexedBy([](const NameCase& c) { return testing_support::identifier(c.path); }));

// The rejected cases cover a missing or zero number, a leading zero, numbers past 255 including
// one too large for 32 bits, stray spaces, signs, trailing text or slashes, mixed separators, a
// missing prefix, another device kind and plain paths.
INSTANTIATE_TEST_SUITE_P(
    Rejected, PortNames,
    ::testing::Values(NameCase{"", {}}, NameCase{"//./COM", {}}, NameCase{"//./COM0", {}}, NameCase{"//./COM03", {}},
                      NameCase{"//./COM256", {}}, NameCase{"//./COM1000", {}}, NameCase{"//./COM99999999999", {}},
                      NameCase{"//./ COM3", {}}, NameCase{"//./COMCOM3", {}}, NameCase{"//./COM3x", {}},
                      NameCase{"//./COM3 ", {}}, NameCase{"//./COM3/", {}}, NameCase{"//./COM+3", {}},
                      NameCase{"//./COM-3", {}}, NameCase{"COM3", {}}, NameCase{"./COM3", {}}, NameCase{"/COM3", {}},
                      NameCase{"\\\\./COM3", {}}, NameCase{"//.\\COM3", {}}, NameCase{"//./LPT1", {}},
                      NameCase{"/dev/ttyS0", {}}, NameCase{"//./C:/COM3", {}}),
    testing_support::indexedBy([](const NameCase& c) { return testing_support::identifier(c.path); }));

class PortDevices : public SettingsDir {};

// Mapping COM2 leaves every other port on the fallback rule: 1 gives `/dev/ttyS0`, 3 gives
// `/dev/ttyS2` and 255 gives `/dev/ttyS254`.
TEST_F(PortDevices, UnmappedPortsAreTheOnboardUarts) {
    writeSettings("[Ports]\nCOM2=/dev/ttyUSB0\n");
    EXPECT_EQ(platform::serialDeviceForPort(1), "/dev/ttyS0");
    EXPECT_EQ(platform::serialDeviceForPort(3), "/dev/ttyS2");
    EXPECT_EQ(platform::serialDeviceForPort(255), "/dev/ttyS254");
    // The backslash spelling resolves through the same fallback as the slash spelling.
    EXPECT_EQ(platform::serialDeviceForPath("\\\\.\\COM3"), "/dev/ttyS2");
}

TEST_F(PortDevices, SettingsEntryNamesTheDevice) {
    // The COM3 key under `[Other]` is ignored, and spaces around `=` are trimmed, so COM3 maps to
    // `/dev/ttyUSB0` and not `/dev/wrong`.
    writeSettings("[Other]\nCOM3=/dev/wrong\n[Ports]\nCOM3 = /dev/ttyUSB0\nCOM4=ttyUSB1\nCOM5=\n");
    EXPECT_EQ(platform::serialDeviceForPath("//./COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serialDeviceForPath("//./com3"), "/dev/ttyUSB0");
    // A relative or empty entry must not be opened relative to wherever the program runs.
    EXPECT_EQ(platform::serialDeviceForPort(4), std::nullopt);
    // An empty value counts as unusable, not as absent, so the port is refused rather than falling
    // back to `/dev/ttyS4`.
    EXPECT_EQ(platform::serialDeviceForPort(5), std::nullopt);
}

// With no settings file written, every valid port uses the fallback rule.
TEST_F(PortDevices, NoSettingsFileFallsBack) {
    EXPECT_EQ(platform::serialDeviceForPath("//./COM8"), "/dev/ttyS7");
    // `COM08` fails at name parsing, before any device is looked up, so no fallback applies to it.
    EXPECT_EQ(platform::serialDeviceForPath("//./COM08"), std::nullopt);
}

} // namespace

namespace {

// `settings` holds the three states of a load: empty when there is no file, text when the file was
// read, and an error when the file could not be used. `mapped` says whether the path came from an
// entry.
struct DeviceCase {
    const char* name;
    platform::SettingsLoad settings;
    unsigned port;
    std::optional<std::string> device; // nothing: refused
    bool mapped;
};

class DeviceRules : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceRules, OneRuleDecidesWhatAPortOpens) {
    const auto& c = GetParam();
    // `deviceForPort` takes the settings as an argument, so these cases need no file on disk.
    const auto device = platform::deviceForPort(c.port, c.settings);
    ASSERT_EQ(device.has_value(), c.device.has_value()) << (device ? device->path : device.error());
    if (device) {
        EXPECT_EQ(device->path, *c.device);
        EXPECT_EQ(device->mapped, c.mapped);
    } else {
        // A refusal must name the port, for example `COM3`, so that the open-failure report can
        // show which entry or number was refused.
        EXPECT_NE(device.error().find("COM" + std::to_string(c.port)), std::string::npos) << device.error();
    }
}

// A `[ports]` section and a `com3` key match in lower case, and a leading byte-order mark is
// skipped. A line starting with `;` is a comment and falls back. A trailing inline comment, a
// relative value, an empty value and an unusable file are each refused rather than falling back.
// Ports 0 and 256 are refused, and 255 maps to `/dev/ttyS254`.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceRules,
    ::testing::Values(
        DeviceCase{"no_file", std::nullopt, 3, "/dev/ttyS2", false},
        DeviceCase{"mapped", std::string("[Ports]\nCOM3=/dev/ttyUSB0\n"), 3, "/dev/ttyUSB0", true},
        DeviceCase{"mapped_lower_case", std::string("[ports]\ncom3=/dev/ttyUSB0\n"), 3, "/dev/ttyUSB0", true},
        DeviceCase{"mapped_after_byte_order_mark", std::string("\xEF\xBB\xBF[Ports]\nCOM3=/dev/ttyUSB0\n"), 3,
                   "/dev/ttyUSB0", true},
        DeviceCase{"other_port_mapped", std::string("[Ports]\nCOM4=/dev/ttyUSB0\n"), 3, "/dev/ttyS2", false},
        DeviceCase{"commented_out", std::string("[Ports]\n;COM3=/dev/ttyUSB0\n"), 3, "/dev/ttyS2", false},
        DeviceCase{"inline_comment_refused", std::string("[Ports]\nCOM3=/dev/pts/0 ; the scoreboard\n"), 3,
                   std::nullopt, false},
        DeviceCase{"relative_refused", std::string("[Ports]\nCOM3=ttyUSB0\n"), 3, std::nullopt, false},
        DeviceCase{"empty_refused", std::string("[Ports]\nCOM3=\n"), 3, std::nullopt, false},
        DeviceCase{"unusable_file_refused", std::unexpected(std::string("settings file x: a pipe")), 3, std::nullopt,
                   false},
        DeviceCase{"port_zero_refused", std::nullopt, 0, std::nullopt, false},
        DeviceCase{"port_256_refused", std::nullopt, 256, std::nullopt, false},
        DeviceCase{"last_port", std::nullopt, 255, "/dev/ttyS254", false}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

} // namespace
