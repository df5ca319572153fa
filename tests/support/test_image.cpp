/*
 * Builds a small program image from a recipe. Library and function names of the DLL commands are
 * packed into a const section as NUL-terminated strings, and each command records their offsets.
 * The routines become a code section, the windows a form section, and a var section without stored
 * data plus an empty relocation section complete it. Layout is assigned before the entry point is
 * set, because the entry is an offset from the code section's placed data.
 */
#include "test_image.h"

#include <stdexcept>

#include "image/program_image_writer.h"
#include "image/window_layout_writer.h"

namespace testing_support {

image::ProgramImage makeTestImage(const TestImageRecipe& recipe) {
    image::ProgramImage program;
    program.libraries = {{"corelib", std::string(32, '0'), "5", "7", "core"},
                         {"ctlplus", std::string(32, '1'), "2", "0", "controls"}};
    image::Section constants{.name = "const"};
    // Each string is stored with a terminating NUL and is known by its starting offset: "a.so"
    // then "f" get offsets 0 and 5.
    auto text = [&](const std::string& t) {
        const auto offset = static_cast<std::uint32_t>(constants.data.size());
        constants.data.insert(constants.data.end(), t.begin(), t.end());
        constants.data.push_back(0);
        return offset;
    };
    for (const auto& [library, function] : recipe.dllCommands) {
        // A command's library name is stored before its function name.
        const auto l = text(library);
        program.dllCommands.push_back({l, text(function)});
    }
    text(""); // never an empty section
    // The loaded size equals exactly the bytes written.
    constants.loadedSize = static_cast<std::uint32_t>(constants.data.size());

    auto code = image::nativeCode::buildCodeSection(recipe.routines, recipe.codeSize);
    // A failure to build the code or the window layouts throws with the writer's message.
    if (!code) throw std::runtime_error(code.error());
    image::Section codeSection{
        .name = "code", .flags = 5, .loadedSize = recipe.codeSize, .data = code->data, .fixups = code->fixups};
    auto forms = image::writeWindowLayouts(recipe.windows);
    if (!forms) throw std::runtime_error(forms.error());
    image::Section form{.name = "form", .loadedSize = static_cast<std::uint32_t>(forms->size()), .data = *forms};
    image::Section var{.name = "var", .flags = 0x13, .loadedSize = 0x14, .hasStoredData = false};

    program.sections = {constants, form, codeSection, var, image::makeRelocSection({})};
    // assignLayout fills in each section's dataOffset, which the entry point below depends on.
    if (auto laid = image::assignLayout(program); !laid) throw std::runtime_error(laid.error());
    program.entryImageOffset = program.findSection("code")->dataOffset + recipe.entryOffset;
    return program;
}

// Serializes the same image to bytes, throwing if the writer fails.
std::vector<std::uint8_t> writeTestImage(const TestImageRecipe& recipe) {
    auto bytes = image::writeProgramImage(makeTestImage(recipe));
    if (!bytes) throw std::runtime_error(bytes.error());
    return *bytes;
}

} // namespace testing_support
