#include "platform/serial_devices.h"

#include "pty_port.h"
#include "support/case_names.h"

#include <optional>

namespace {

using testing_platform::SettingsDir;

struct NameCase {
    const char* path;
    std::optional<unsigned> port;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PortNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNames, ParseOnlyExactPortNames) {
    EXPECT_EQ(platform::parseComPortName(GetParam().path), GetParam().port) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Accepted, PortNames,
                         ::testing::Values(NameCase{"//./COM1", 1}, NameCase{"//./COM3", 3},
                                           NameCase{"\\\\.\\COM3", 3}, NameCase{"//./COM10", 10},
                                           NameCase{"//./COM100", 100}, NameCase{"//./COM255", 255},
                                           NameCase{"//./com7", 7}, NameCase{"\\\\.\\Com12", 12}),
                         testing_support::indexedBy([](const NameCase& c) { return testing_support::identifier(c.path); }));

INSTANTIATE_TEST_SUITE_P(
    Rejected, PortNames,
    ::testing::Values(NameCase{"", {}}, NameCase{"//./COM", {}}, NameCase{"//./COM0", {}},
                      NameCase{"//./COM03", {}}, NameCase{"//./COM256", {}}, NameCase{"//./COM1000", {}},
                      NameCase{"//./COM99999999999", {}}, NameCase{"//./ COM3", {}},
                      NameCase{"//./COMCOM3", {}}, NameCase{"//./COM3x", {}}, NameCase{"//./COM3 ", {}},
                      NameCase{"//./COM3/", {}}, NameCase{"//./COM+3", {}}, NameCase{"//./COM-3", {}},
                      NameCase{"COM3", {}}, NameCase{"./COM3", {}}, NameCase{"/COM3", {}},
                      NameCase{"\\\\./COM3", {}}, NameCase{"//.\\COM3", {}}, NameCase{"//./LPT1", {}},
                      NameCase{"/dev/ttyS0", {}}, NameCase{"//./C:/COM3", {}}),
    testing_support::indexedBy([](const NameCase& c) { return testing_support::identifier(c.path); }));

class PortDevices : public SettingsDir {};

TEST_F(PortDevices, UnmappedPortsAreTheOnboardUarts) {
    writeSettings("[Ports]\nCOM2=/dev/ttyUSB0\n");
    EXPECT_EQ(platform::serialDeviceForPort(1), "/dev/ttyS0");
    EXPECT_EQ(platform::serialDeviceForPort(3), "/dev/ttyS2");
    EXPECT_EQ(platform::serialDeviceForPort(255), "/dev/ttyS254");
    EXPECT_EQ(platform::serialDeviceForPath("\\\\.\\COM3"), "/dev/ttyS2");
}

TEST_F(PortDevices, SettingsEntryNamesTheDevice) {
    writeSettings("[Other]\nCOM3=/dev/wrong\n[Ports]\nCOM3 = /dev/ttyUSB0\nCOM4=ttyUSB1\nCOM5=\n");
    EXPECT_EQ(platform::serialDeviceForPath("//./COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serialDeviceForPath("//./com3"), "/dev/ttyUSB0");
    // A relative or empty entry must not be opened relative to wherever the program runs.
    EXPECT_EQ(platform::serialDeviceForPort(4), std::nullopt);
    EXPECT_EQ(platform::serialDeviceForPort(5), std::nullopt);
}

TEST_F(PortDevices, NoSettingsFileFallsBack) {
    EXPECT_EQ(platform::serialDeviceForPath("//./COM8"), "/dev/ttyS7");
    EXPECT_EQ(platform::serialDeviceForPath("//./COM08"), std::nullopt);
}

} // namespace
