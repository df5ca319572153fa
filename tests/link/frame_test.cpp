// Frames on a real pseudo-terminal mapped as COM3, sent by clicking 按钮5 and ticking 时钟3.
#include <vector>

#include "image/gbk_text.h"
#include "link/frame.h"
#include "serial/transmission_button.h"
#include "support/console_fixture.h"
#include "support/pty_port.h"
#include "support/case_names.h"

namespace {

using testing_support::ConsoleFixture;
using testing_support::PtyPort;
namespace m = ui::mainWindow;
using Bytes = std::vector<std::uint8_t>;

class FramesOnTheLine : public ConsoleFixture {
protected:
    // Order matters: 编辑框1 already reads 3 when 按钮5 is clicked, matching line{3}.
    FramesOnTheLine() {
        rt.setText(m::编辑框1, "3");
        rt.click(m::按钮5);
    }
    // Demands that the tick was handled, then reads up to 64 bytes for up to 300 ms; one frame is
    // nine bytes.
    Bytes sendOne() {
        EXPECT_TRUE(rt.tick(m::时钟3));
        return line.receive(64, std::chrono::milliseconds(300));
    }
    // Members are built before the constructor body runs, so this pseudo-terminal exists before
    // 按钮5 is clicked.
    PtyPort line{3};
};

struct FrameCase {
    // Decimal texts passed to setGame and setShot.
    const char *minutes, *seconds, *tenths, *shotSeconds, *shotTenths;
    Bytes bytes;
};

class FrameContents : public FramesOnTheLine, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameContents, NineBytesOfTheClockState) {
    const auto& c = GetParam();
    setGame(c.minutes, c.seconds, c.tenths);
    setShot(c.shotSeconds, c.shotTenths);
    EXPECT_EQ(sendOne(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameContents,
    ::testing::Values(FrameCase{"7", "45", "3", "15", "6", {0, 0, 0x2D, 0x07, 0x3F, 0x0F, 0, 0xAB, 0xCD}},
                      FrameCase{"0", "0", "0", "0", "0", {0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}},
                      FrameCase{"1", "10", "0", "24", "0", {0, 0, 0x0A, 0x01, 0x00, 0x18, 0, 0xAB, 0xCD}},
                      FrameCase{"0", "0", "9", "0", "0", {0, 0, 0, 0, 0x09, 0, 0, 0xAB, 0xCD}},
                      FrameCase{"0", "0", "0", "0", "9", {0, 0, 0, 0, 0x5A, 0, 0, 0xAB, 0xCD}},
                      FrameCase{"99", "59", "9", "24", "9", {0, 0, 0x3B, 0x63, 0x63, 0x18, 0, 0xAB, 0xCD}},
                      // Beyond one byte the field is held at FF so the frame keeps its nine bytes.
                      FrameCase{"300", "5", "0", "0", "0", {0, 0, 0x05, 0xFF, 0, 0, 0, 0xAB, 0xCD}}),
    testing_support::namedBy([](const FrameCase& c) {
        // Gives names such as game7_45_3_shot15_6, so no two cases may share all five texts.
        return std::string("game") + c.minutes + "_" + c.seconds + "_" + c.tenths + "_shot" + c.shotSeconds + "_" +
               c.shotTenths;
    }));

TEST_F(FramesOnTheLine, TheFrameTextPassesThrough标签1) {
    setGame("7", "45", "3");
    setShot("15", "6");
    sendOne();
    // Nine fields of two digits plus a space each: 9 × 3 = 27 characters.
    EXPECT_EQ(rt.text(m::标签1), "00 00 2D 07 3F 0F 00 AB CD ");
    EXPECT_EQ(rt.text(m::标签1).size(), 27u);
    EXPECT_EQ(rt.text(m::按钮5), serial::captionStop);
    EXPECT_EQ(rt.text(m::节分), "7") << "the display keeps its own text";
}

TEST_F(FramesOnTheLine, EveryTickSendsAFrameAlsoWhenNothingChanged) {
    const Bytes zero{0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
    // Five ticks with no game or shot changes.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(rt.tick(m::时钟3));
    Bytes expected;
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), zero.begin(), zero.end());
    // Asks for nine bytes more than five frames, so a sixth frame from one tick would make the
    // comparison fail.
    EXPECT_EQ(line.receive(expected.size() + 9), expected);
}

TEST(FrameField, PadsAndHoldsWithinOneByte) {
    // The runtime is needed for liveBlocks, which must be back to zero once every returned string
    // is gone.
    testing_support::HeadlessRuntime rt{{}, {}};
    const std::pair<const char*, const char*> cases[] = {{"0", "00"},  {"7", "07"},   {"15", "0F"},  {"59", "3B"},
                                                         {"99", "63"}, {"255", "FF"}, {"256", "FF"}, {"-1", "00"}};
    // For example, "59" gives "3B", while "256" is held at "FF" and "-1" at "00".
    for (auto [in, out] : cases) EXPECT_STREQ(links::frameField(in).c_str(), out) << in;
    EXPECT_EQ(rt.liveBlocks(), 0);
}

} // namespace
