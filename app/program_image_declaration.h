// The program image this build carries: the window layouts of ui/, the constants, the library
// list, the DLL-command table and the code section that names the executable's routines.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/program_image.h"

namespace app {

std::expected<image::ProgramImage, std::string> declareProgramImage();

// The image as bytes, ready to embed.
std::expected<std::vector<std::uint8_t>, std::string> writeApplicationImage();

} // namespace app
