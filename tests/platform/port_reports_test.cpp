// A port lost while in use is told once, on standard error and to the listener the runtime
// installs, with the port, its device and the reason; so is a port that does not open.
#include "platform/port_reports.h"
#include "platform/linux/serial_functions.h"

#include "pty_port.h"

#include <vector>

namespace {

using namespace platform;
using testing_platform::OpenPtyPort;

std::vector<PortReport> heard;
void listen(const PortReport& report) { heard.push_back(report); }

class PortReports : public OpenPtyPort {
protected:
    void SetUp() override {
        OpenPtyPort::SetUp();
        heard.clear();
        setPortReportListener(&listen);
    }
    void TearDown() override {
        setPortReportListener(nullptr);
        OpenPtyPort::TearDown();
    }
    std::int32_t write() {
        const unsigned char frame[9] = {0, 0, 5, 1, 0, 14, 0, 0xAB, 0xCD};
        std::uint32_t written = 0;
        return WriteFile(handle, frame, sizeof frame, &written, nullptr);
    }
    std::int32_t read() {
        unsigned char buffer[8];
        std::uint32_t got = 0;
        return ReadFile(handle, buffer, sizeof buffer, &got, nullptr);
    }
};

struct LossCase {
    const char* name;
    bool byWrite; // the first call to find the device gone
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class PortLoss : public PortReports, public ::testing::WithParamInterface<LossCase> {};

TEST_P(PortLoss, IsToldOnceWithPortDeviceAndReason) {
    closeMaster();
    ::testing::internal::CaptureStderr();
    const std::int32_t first = GetParam().byWrite ? write() : read();
    const std::int32_t second = write();
    const std::int32_t third = read();
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    const std::string line = "lost COM3 (" + slavePath + "): the device went away (";
    EXPECT_TRUE(said.starts_with(line)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, PortReport::Event::lost);
    EXPECT_EQ(heard[0].port, "COM3");
    EXPECT_EQ(heard[0].device, slavePath);
    EXPECT_TRUE(heard[0].reason.starts_with("the device went away (")) << heard[0].reason;
    EXPECT_EQ(heard[0].line() + "\n", said);
}

INSTANTIATE_TEST_SUITE_P(Cases, PortLoss, ::testing::Values(LossCase{"write", true}, LossCase{"read", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program closing its own port is no loss, nor is a healthy line.
TEST_F(PortReports, ClosingAndWritingAreNotLosses) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write(), 1);
    EXPECT_EQ(PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR), 1);
    EXPECT_EQ(CloseHandle(handle), 1);
    opened.clear();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(heard.empty());
}

TEST_F(PortReports, OpenFailureReachesTheListener) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(openPort(), INVALID_HANDLE_VALUE); // COM3 is held by the fixture's handle
    const auto said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, PortReport::Event::notOpened);
    EXPECT_EQ(heard[0].port, "COM3");
    EXPECT_EQ(heard[0].device, slavePath);
    EXPECT_EQ(heard[0].reason, "busy");
    EXPECT_EQ(said, "cannot open COM3 (" + slavePath + "): busy\n");
}

} // namespace
