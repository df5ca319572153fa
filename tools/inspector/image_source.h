// Finds a program image in a file: the file itself, or the section an executable carries it in.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace inspector {

inline constexpr const char* imageSectionName = ".korvane_image";
// The Windows executable's section: PE section names hold at most eight bytes. It holds the
// image's length (32-bit little-endian), then the image at offset 16, then padding.
inline constexpr const char* peImageSectionName = ".kvimage";

// The image bytes inside `file`: an ELF executable's or a PE executable's image section, or else
// the whole file.
std::expected<std::span<const std::uint8_t>, std::string> findImage(std::span<const std::uint8_t> file);

} // namespace inspector
