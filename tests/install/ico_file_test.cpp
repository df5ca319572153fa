// The icon file the build draws, read back field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// KORVANE_ICON_FILE is a path the build defines; a missing file reads as empty, which the size
// assertions then catch.
Bytes iconFile() {
    std::ifstream in(KORVANE_ICON_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Little-endian; at() throws on a short file instead of reading past it.
std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

TEST(IconFile, HeaderNamesThreeIcons) {
    const auto b = iconFile();
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(u16(b, 0), 0u) << "reserved";
    EXPECT_EQ(u16(b, 2), 1u) << "type: icon";
    // An ICO header: reserved 0, type 1 for icons, then the number of directory entries.
    EXPECT_EQ(u16(b, 4), 3u) << "count";
}

struct Entry {
    int size;
    std::uint32_t bytes;
    // Whether the AND mask may mark transparent pixels; for 16 px it must stay all clear.
    bool maskAllowed;
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.size << "px"; }

class IconImage : public ::testing::TestWithParam<std::pair<int, Entry>> {};

TEST_P(IconImage, EntryHeaderPixelsAndMaskAgree) {
    const auto [index, e] = GetParam();
    const auto b = iconFile();
    // Each image is a 40-byte header, 4 * w * w colour bytes and a mask of w rows padded to 4
    // bytes: 40 + 1024 + 64 = 1128 for 16 px, 40 + 4096 + 128 = 4264 for 32, 40 + 16384 + 512 =
    // 16936 for 64.
    ASSERT_EQ(b.size(), 6u + 3 * 16 + 1128 + 4264 + 16936);
    // The 16-byte directory entries follow the 6-byte header.
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(index);
    EXPECT_EQ(b[entry], e.size) << "width";
    EXPECT_EQ(b[entry + 1], e.size) << "height";
    EXPECT_EQ(b[entry + 2], 0) << "colour count";
    EXPECT_EQ(b[entry + 3], 0) << "reserved";
    EXPECT_EQ(u16(b, entry + 4), 1u) << "planes";
    EXPECT_EQ(u16(b, entry + 6), 32u) << "bits per pixel";
    EXPECT_EQ(u32(b, entry + 8), e.bytes) << "bytes in image";
    const std::size_t image = u32(b, entry + 12);
    // Checks the image lies inside the file before any read from it.
    ASSERT_LE(image + e.bytes, b.size());

    const auto w = static_cast<std::uint32_t>(e.size);
    EXPECT_EQ(u32(b, image), 40u) << "bitmap header size";
    EXPECT_EQ(u32(b, image + 4), w);
    EXPECT_EQ(u32(b, image + 8), 2 * w) << "height covers the colour and the mask plane";
    EXPECT_EQ(u16(b, image + 12), 1u) << "planes";
    EXPECT_EQ(u16(b, image + 14), 32u) << "bits per pixel";
    EXPECT_EQ(u32(b, image + 16), 0u) << "compression";
    EXPECT_EQ(u32(b, image + 20), 4 * w * w) << "image size";
    EXPECT_EQ(u32(b, image + 24), 2835u) << "horizontal pixels per metre";
    EXPECT_EQ(u32(b, image + 28), 2835u) << "vertical pixels per metre";
    EXPECT_EQ(u32(b, image + 32), 0u) << "palette";

    const std::size_t colour = image + 40;
    const std::size_t mask = colour + 4 * w * w;
    // One bit per pixel rounded up to whole 32-bit words: 4 bytes for 16 or 32 px, 8 for 64.
    const std::size_t stride = (w + 31) / 32 * 4;
    EXPECT_EQ(mask + stride * w, image + e.bytes) << "the mask fills the rest of the image";
    int transparent = 0, maskBits = 0;
    for (std::uint32_t row = 0; row < w; ++row)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t alpha = b[colour + (row * w + x) * 4 + 3];
            // Bit x of a row lies in byte x / 8, most significant bit first.
            const bool bit = b[mask + row * stride + x / 8] & (0x80 >> (x % 8));
            transparent += alpha == 0;
            maskBits += bit;
            // A set mask bit marks the pixel transparent, so it may never cover a pixel with any
            // alpha.
            if (bit) {
                EXPECT_EQ(alpha, 0) << "mask bit on a visible pixel at row " << row << ", x " << x;
            }
            if (e.maskAllowed && alpha == 0) {
                EXPECT_TRUE(bit) << "no mask bit on a clear pixel at row " << row << ", x " << x;
            }
        }
    EXPECT_GT(transparent, 0) << "the ball sits on a transparent background";
    if (!e.maskAllowed) {
        EXPECT_EQ(maskBits, 0);
    }
    // Only the 16 px mask has padding, bits 16 to 31 of each row; for 32 and 64 px the inner loop
    // does not run.
    for (std::uint32_t row = 0; row < w; ++row)
        for (std::uint32_t x = w; x < stride * 8; ++x)
            EXPECT_FALSE(b[mask + row * stride + x / 8] & (0x80 >> (x % 8))) << "padding bit set";

    // Bottom-up rows: a panel of the ball between the seams (upper left of the middle) is opaque
    // orange, the first stored pixel (the bottom-left corner) is clear.
    const std::uint32_t panelX = w * 26 / 64, panelRowFromTop = w * 20 / 64;
    // Rows are stored bottom-up, so the row counted from the top becomes w - 1 - it; for 16 px
    // that is x 6 and stored row 15 - 5 = 10.
    const std::size_t centre = colour + ((w - 1 - panelRowFromTop) * w + panelX) * 4;
    EXPECT_EQ(b[centre + 3], 255) << "alpha in the ball";
    // Pixels are stored blue, green, red, alpha, so byte 2 is red and byte 0 blue.
    EXPECT_GT(b[centre + 2], 180) << "red";
    EXPECT_LT(b[centre + 0], 100) << "blue";
    EXPECT_EQ(b[colour + 3], 0) << "corner alpha";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconImage,
                         ::testing::Values(std::pair{0, Entry{16, 1128, false}}, std::pair{1, Entry{32, 4264, true}},
                                           std::pair{2, Entry{64, 16936, true}}),
                         [](const auto& info) { return std::to_string(info.param.second.size) + "px"; });

} // namespace
