/*
 * Builds an icon file in memory from 32-bit images. Each image is encoded first, so its byte count
 * and offset can go into the directory ahead of it. Every number is written little-endian through
 * put16 and put32.
 */
#include "ico_file.h"

#include <cstddef>

namespace resources {
namespace {

constexpr std::uint32_t bitmapHeaderSize = 40;
constexpr std::uint32_t pixelsPerMetre = 2835; // 72 dots per inch
constexpr std::size_t fileHeaderSize = 6;
constexpr std::size_t entrySize = 16;

// Low byte first, as every field of the file is little-endian.
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

} // namespace

std::vector<std::uint8_t> iconImageBytes(const IconImage& image) {
    const auto size = static_cast<std::uint32_t>(image.size);
    // Mask rows are padded to whole 32-bit words: size 16 gives (16+31)/32*4 = 4 bytes, and size
    // 64 gives 8. A 16-pixel image then takes 40 + 1024 + 64 = 1128 bytes.
    const std::uint32_t maskStride = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(bitmapHeaderSize + 4 * size * size + maskStride * size);
    put32(out, bitmapHeaderSize);
    put32(out, size);
    put32(out, size * 2); // the colour plane and the mask plane together
    put16(out, 1);        // planes
    put16(out, 32);       // bits per pixel
    put32(out, 0);        // no compression
    put32(out, 4 * size * size);
    put32(out, pixelsPerMetre);
    put32(out, pixelsPerMetre);
    put32(out, 0); // colours used
    put32(out, 0); // colours important
    // Counting row down from size-1 to 0 writes the bottom row first, because the bitmap is stored
    // bottom-up while bgra is top row first.
    for (std::uint32_t row = size; row-- > 0;) {
        const auto* first = image.bgra.data() + std::size_t{row} * size * 4;
        out.insert(out.end(), first, first + std::size_t{size} * 4);
    }
    for (std::uint32_t row = size; row-- > 0;) {
        std::vector<std::uint8_t> bits(maskStride, 0);
        // With maskTransparent false the row stays all zeros. A set bit marks a pixel with alpha
        // 0, and the leftmost pixel is bit 7 of the first byte.
        for (std::uint32_t x = 0; x < size && image.maskTransparent; ++x)
            if (image.bgra[(std::size_t{row} * size + x) * 4 + 3] == 0)
                bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

std::vector<std::uint8_t> iconFile(const std::vector<IconImage>& images) {
    std::vector<std::vector<std::uint8_t>> stored;
    for (const auto& image : images) stored.push_back(iconImageBytes(image));
    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // icon
    put16(out, static_cast<std::uint16_t>(images.size()));
    // The first image begins right after the header and directory: three images put it at 6 + 16*3
    // = 54.
    auto offset = static_cast<std::uint32_t>(fileHeaderSize + entrySize * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto size = images[i].size;
        // Sizes of 256 or more are written as 0 in the one-byte width and height fields.
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(0); // colour count
        out.push_back(0); // reserved
        put16(out, 1);    // planes
        put16(out, 32);   // bits per pixel
        put32(out, static_cast<std::uint32_t>(stored[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(stored[i].size());
    }
    for (const auto& bytes : stored) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace resources
