/*
 * Describes the whole program image as an image::ProgramImage and turns it into bytes. It sets the
 * header words and library list, builds the constants from the port method offsets, and builds the
 * native code from routinePlaces. It then appends the sections in the order const, form, help,
 * code, var, reloc. The entry offset and word54 come from the code and const sections only after
 * assignLayout has placed them. Any failing step returns its message, prefixed with the section's
 * name for code and form.
 */
#include "program_image_declaration.h"

#include "constant_section.h"
#include "image/native_code.h"
#include "image/program_image_writer.h"
#include "image/window_layout_writer.h"
#include "routine_table.h"
#include "serial/dll_commands.h"
#include "ui/layout_builder.h"
#include "ui/main_window_layout.h"

namespace app {
namespace {

constexpr std::uint32_t sectionPresent = 1;
constexpr std::uint32_t sectionCode = 4;
constexpr std::uint32_t sectionWritable = 2 | 0x10;
constexpr std::uint32_t helpSize = 56;
// 0x14 is 20 bytes, four bytes for each of the five globals.
constexpr std::uint32_t globalAreaSize = 0x14; // five 32-bit globals in the image's own layout

image::Section section(std::string name, std::uint32_t flags, std::vector<std::uint8_t> data,
                       std::vector<std::uint32_t> fixups = {}) {
    image::Section s;
    s.name = std::move(name);
    s.flags = flags;
    // loadedSize starts as the stored size; the var section overrides it below.
    s.loadedSize = static_cast<std::uint32_t>(data.size());
    s.data = std::move(data);
    s.fixups = std::move(fixups);
    return s;
}

std::vector<image::Library> libraries() {
    // Library numbers count from 1 in this order; type ids carry them in their high 16 bits.
    return {
        {"corelib", "4B4F5256414E45434F52454C49423537", "5", "7", ui::gbk("核心支持库")},
        {"ctlplus", "4B4F5256414E45435455504C55533230", "2", "0", ui::gbk("增强控件支持库")},
        {"osuilib", "4B4F5256414E454F5355494C49423330", "3", "0", ui::gbk("操作系统界面功能支持库")},
        {"miscfnlib", "4B4F5256414E454D495343464E4C4931", "3", "1", ui::gbk("特殊功能支持库")},
    };
}

} // namespace

std::expected<image::ProgramImage, std::string> declareProgramImage() {
    image::ProgramImage program;
    program.headerWords = {1, 3, 0, 0x0002B52C};
    program.libraries = libraries();

    const auto constants = buildConstantSection(portMethodOffsets);
    // Builds one DLL-command entry per slot of the two eight-element offset arrays.
    for (std::size_t i = 0; i < constants.dllLibraryOffsets.size(); ++i)
        program.dllCommands.push_back({constants.dllLibraryOffsets[i], constants.dllFunctionOffsets[i]});

    std::vector<image::nativeCode::PlacedRoutine> placed;
    for (const auto& r : routinePlaces) placed.push_back({r.offset, r.kind});
    auto code = image::nativeCode::buildCodeSection(placed, ui::codeOffset::codeSize);
    if (!code) return std::unexpected("code section: " + code.error());

    program.sections.push_back(section("const", sectionPresent, constants.data, constants.fixups));
    auto forms = image::writeWindowLayouts(ui::allWindows());
    if (!forms) return std::unexpected("form section: " + forms.error());
    program.sections.push_back(section("form", sectionPresent, std::move(*forms)));
    program.sections.push_back(section("help", sectionPresent, std::vector<std::uint8_t>(helpSize, 0)));
    program.sections.push_back(section("code", sectionPresent | sectionCode, code->data, code->fixups));
    // The var section stores no bytes yet still reserves globalAreaSize when loaded.
    image::Section globals = section("var", sectionPresent | sectionWritable, {});
    globals.loadedSize = globalAreaSize;
    globals.hasStoredData = false;
    program.sections.push_back(globals);
    // The native code holds no identifier, DLL-command or type places for the runtime to translate.
    program.sections.push_back(image::makeRelocSection(image::RelocGroups{}));

    if (auto laidOut = image::assignLayout(program); !laidOut) return std::unexpected(laidOut.error());
    // Both sections were pushed above, so these lookups find them; the offsets they carry are set
    // only by assignLayout.
    const auto* codeSection = program.findSection("code");
    const auto* constSection = program.findSection("const");
    // Converts the entry routine's offset within the code into an offset within the whole image.
    program.entryImageOffset = codeSection->dataOffset + ui::codeOffset::entry;
    program.word54 = constSection->headerOffset;
    return program;
}

// Either the written bytes or the first error from declaring the image.
std::expected<std::vector<std::uint8_t>, std::string> writeApplicationImage() {
    auto program = declareProgramImage();
    if (!program) return std::unexpected(program.error());
    return image::writeProgramImage(*program);
}

} // namespace app
