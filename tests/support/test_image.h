// Small program images for tests, made with the image writer: a const section holding only the
// DLL-command names, the given windows, a code section naming the given routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/native_code.h"
#include "image/program_image.h"
#include "image/window_layout.h"

namespace testing_support {

struct TestImageRecipe {
    std::vector<image::nativeCode::PlacedRoutine> routines; // routine number = position
    std::uint32_t entryOffset = 0;
    std::vector<std::pair<std::string, std::string>> dllCommands; // library, function
    std::vector<image::Window> windows;
    std::uint32_t codeSize = 0x400;
};

image::ProgramImage makeTestImage(const TestImageRecipe& recipe);
std::vector<std::uint8_t> writeTestImage(const TestImageRecipe& recipe);

} // namespace testing_support
