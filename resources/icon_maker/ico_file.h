// The icon file: 32-bit images with an AND mask, in the layout the icon format stores them.
#pragma once

#include <cstdint>
#include <vector>

namespace resources {

struct IconImage {
    int size = 0;                   // width and height in pixels
    std::vector<std::uint8_t> bgra; // size × size pixels, top row first, straight alpha
    bool maskTransparent = true;    // set mask bits where alpha is 0
};

// The image as stored in the file: bitmap header, bottom-up colour rows, 1-bit mask rows.
std::vector<std::uint8_t> iconImageBytes(const IconImage& image);

// Header, one directory entry per image, then the images in the same order.
std::vector<std::uint8_t> iconFile(const std::vector<IconImage>& images);

} // namespace resources
