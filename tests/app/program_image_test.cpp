// The image this build embeds: laid out as the loader and the inspector expect, and in step with
// the constants and routines the program uses.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "app/embedded_program.h"
#include "app/routine_table.h"
#include "app/constant_section.h"
#include "app/program_image_declaration.h"
#include "image/program_image.h"
#include "image/program_image_writer.h"
#include "image/window_layout_reader.h"
#include "serial/dll_commands.h"
#include "serial/transmission_button.h"
#include "ui/main_window_layout.h"

namespace {

namespace o = app::constOffset;

// Each test reads the embedded image afresh; the helpers read values out of its const section.
class EmbeddedImage : public ::testing::Test {
protected:
    void SetUp() override {
        auto read = image::readProgramImage(app::embeddedImage());
        ASSERT_TRUE(read) << read.error();
        program = *read;
    }
    // Reads up to the first NUL, so every text checked must end inside the section.
    std::string text(std::uint32_t offset) const {
        const auto& data = program.findSection("const")->data;
        return std::string(reinterpret_cast<const char*>(data.data() + offset));
    }
    double number(std::uint32_t offset) const {
        std::uint64_t bits;
        // memcpy reads the eight bytes at any offset, aligned or not, before they are
        // reinterpreted as a double.
        std::memcpy(&bits, program.findSection("const")->data.data() + offset, 8);
        return std::bit_cast<double>(bits);
    }
    // Expects the byte-set layout of values.h: dimensions 1, then the count, then that many bytes
    // from offset 8.
    std::string byteSet(std::uint32_t offset) const {
        const auto* d = program.findSection("const")->data.data() + offset;
        std::uint32_t dims, count;
        std::memcpy(&dims, d, 4);
        std::memcpy(&count, d + 4, 4);
        EXPECT_EQ(dims, 1u);
        return std::string(reinterpret_cast<const char*>(d + 8), count);
    }
    image::ProgramImage program;
};

// Checks three round trips: the declarations write exactly the embedded bytes, reading them gives
// the declared model, and writing that model again gives the same bytes.
TEST_F(EmbeddedImage, IsWhatTheDeclarationsWrite) {
    auto written = app::writeApplicationImage();
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(std::equal(written->begin(), written->end(), app::embeddedImage().begin(), app::embeddedImage().end()));
    auto declared = app::declareProgramImage();
    ASSERT_TRUE(declared);
    EXPECT_EQ(*declared, program) << "write then read gives the declared model";
    auto rewritten = image::writeProgramImage(program);
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(
        std::equal(rewritten->begin(), rewritten->end(), app::embeddedImage().begin(), app::embeddedImage().end()))
        << "read then write gives the same bytes";
}

TEST_F(EmbeddedImage, SectionsInChainOrder) {
    struct Expected {
        const char* name;
        std::uint32_t flags, loaded;
        bool stored;
        std::size_t fixups;
    };
    // A loaded size of 0 means the size is not checked; var is the only section with no stored
    // data.
    const Expected expected[] = {{"const", 1, 0x12C, true, 9},  {"form", 1, 0, true, 0},
                                 {"help", 1, 0x38, true, 0},    {"code", 5, 0x3832, true, 11},
                                 {"var", 0x13, 0x14, false, 0}, {"@reloc1", 1, 0xC, true, 0}};
    ASSERT_EQ(program.sections.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& s = program.sections[i];
        EXPECT_EQ(s.name, expected[i].name);
        EXPECT_EQ(s.flags, expected[i].flags) << s.name;
        if (expected[i].loaded) {
            EXPECT_EQ(s.loadedSize, expected[i].loaded) << s.name;
        }
        EXPECT_EQ(s.hasStoredData, expected[i].stored) << s.name;
        EXPECT_EQ(s.fixups.size(), expected[i].fixups) << s.name;
    }
    // The help section is 0x38, that is 56, bytes, all zero.
    EXPECT_EQ(program.findSection("help")->data, std::vector<std::uint8_t>(56, 0));
    EXPECT_EQ(program.findSection("@reloc1")->trailing.size(), 4u) << "declared 4 bytes short";
    // The entry point is the code section's data offset plus the entry routine's offset within it.
    EXPECT_EQ(program.entryImageOffset, program.findSection("code")->dataOffset + ui::codeOffset::entry);
    EXPECT_EQ(program.word54, program.findSection("const")->headerOffset);
    EXPECT_EQ(program.headerWords, (std::array<std::uint32_t, 4>{1, 3, 0, 0x0002B52C}));
}

TEST_F(EmbeddedImage, ConstantsSitWhereTheCodeLooksForThem) {
    EXPECT_EQ(program.findSection("const")->data.size(), 0x12Cu);
    const std::pair<std::uint32_t, std::string> texts[] = {{o::ten, "10"},
                                                           {o::one, "1"},
                                                           {o::zero, "0"},
                                                           {o::emptyText, ""},
                                                           {o::fiftyNine, "59"},
                                                           {o::nine, "9"},
                                                           {o::stop, serial::captionStop},
                                                           {o::start, serial::captionStart},
                                                           {o::frameSuffix, " 00 AB CD "},
                                                           {o::blank, " "},
                                                           {o::framePrefix, "00 00 "},
                                                           {o::com, "COM"},
                                                           {o::fourteen, "14"},
                                                           {o::twentyFour, "24"},
                                                           {o::devicePrefix, "//./"},
                                                           {o::dllTexts, "kernel32.dll"}};
    // Each failure reports the offset in hex, the form the constOffset values are given in.
    for (const auto& [offset, expected] : texts) EXPECT_EQ(text(offset), expected) << "at 0x" << std::hex << offset;
    EXPECT_EQ(number(o::oneDouble), 1.0);
    EXPECT_EQ(number(o::sixteen), 16.0);
    EXPECT_EQ(number(o::two), 2.0);
    EXPECT_EQ(byteSet(o::emptyByteSet), "");
    EXPECT_EQ(byteSet(o::hexDigits), "0123456789ABCDEF");
    // The four time-out words little-endian: only the second word's first byte, the multiplier 1,
    // is nonzero.
    EXPECT_EQ(byteSet(o::portTimeouts), std::string("\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0", 16));
}

TEST_F(EmbeddedImage, MethodTableWordsAreCodeOffsetsWithFixups) {
    const auto* constants = program.findSection("const");
    // The nine words are the nine SerialPortMethods slots.
    for (std::uint32_t slot = 0; slot < 9; ++slot) {
        std::uint32_t word;
        std::memcpy(&word, constants->data.data() + o::methodTable + 4 * slot, 4);
        EXPECT_EQ(word, app::portMethodOffsets[slot]) << "slot " << slot;
        // Each fixup packs the word's section offset shifted left by 3 with 3 in the low bits;
        // slot 2, for one, sits at methodTable + 8. These nine are all of the const section's
        // fixups.
        EXPECT_EQ(constants->fixups[slot], ((o::methodTable + 4 * slot) << 3) | 3) << "slot " << slot;
    }
}

TEST_F(EmbeddedImage, DllCommandsAndFormsReadBack) {
    auto names = program.dllCommandNames();
    ASSERT_TRUE(names) << names.error();
    const auto table = serial::dllCommandTable();
    // Names read from the image must match the table entry by entry, library spelling included.
    ASSERT_EQ(names->size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ((*names)[i].library, table[i].library);
        EXPECT_EQ((*names)[i].function, table[i].function);
    }
    auto windows = image::readWindowLayouts(program.findSection("form")->data);
    ASSERT_TRUE(windows) << windows.error();
    // The form section must decode to exactly the windows the UI declares.
    EXPECT_EQ(*windows, ui::allWindows());
    // Four libraries are linked; only the first two names are checked.
    ASSERT_EQ(program.libraries.size(), 4u);
    EXPECT_EQ(program.libraries[0].name, "corelib");
    EXPECT_EQ(program.libraries[1].name, "ctlplus");
}

} // namespace
