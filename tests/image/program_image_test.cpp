/*
 * Tests how a program image is written to bytes and read back, using a model built to match the
 * console's own image. realLayoutImage fills in the sections, fixups, libraries and DLL commands,
 * and assignLayout places the headers and data; only after that can the entry and word54 be set
 * from the offsets it assigned. writeProgramImage turns the model into bytes and readProgramImage
 * parses them, and the round trip is checked in both directions. The RealLayout fixture gives each
 * test a fresh model and its bytes. The tests inspect those bytes at fixed header offsets, cut
 * them short, or patch single words with storeU32, and each time expect an exact error that names
 * the field and its offset.
 */
#include "image/image_bytes.h"
#include "image/program_image.h"
#include "image/program_image_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using image::imageBytes::hex;
using image::imageBytes::loadU32;
using image::imageBytes::storeU32;
using Bytes = std::vector<std::uint8_t>;

// Three spellings, each stored as its own NUL-terminated string in the const data; the first
// number in each dllCommandRows entry indexes this list.
const std::vector<std::string> libraryNames = {"kernel32.dll", "kernel32", "Kernel32"};
// Row order fixes the DLL command numbering that entryAndDllCommandNamesResolve checks later.
const std::vector<std::pair<int, std::string>> dllCommandRows = {
    {0, "CreateFileA"}, {1, "SetCommTimeouts"}, {1, "GetCommState"}, {1, "SetCommState"},
    {1, "WriteFile"},   {0, "ReadFile"},        {1, "PurgeComm"},    {2, "CloseHandle"}};

// Gives each section distinct, non-constant bytes, so data placed at a wrong offset changes the
// comparison. Values wrap modulo 256: seed 3 gives 3, 10, 17 and so on.
Bytes patterned(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// groups[2] stays empty, so its count is written as 0. Serialized with a 4-byte count before each
// group's places, these groups take 4 * (1+193 + 1+9 + 1+0 + 1+2) = 832 = 0x340 bytes.
image::RelocGroups realGroups() {
    image::RelocGroups groups;
    for (std::uint32_t i = 0; i < 193; ++i) groups.groups[0].push_back(0x500 + 8 * i);
    for (std::uint32_t i = 0; i < 9; ++i) groups.groups[1].push_back(0x1000 + 16 * i);
    groups.groups[3] = {0x2000, 0x2100};
    return groups;
}

// An image with the counts and sizes of the console's own: six sections, four libraries, eight DLL commands.
image::ProgramImage realLayoutImage(bool declareRelocShort = true) {
    image::ProgramImage model;
    // The library strings start at 0xae. The three names take 13, 9 and 9 bytes, so the function
    // names start at 0xcd. Those take 0x5f bytes with their NULs and end exactly at 0x12c, the
    // size of the const data.
    model.headerWords = {1, 3, 0, 0x2b52c};
    model.libraries = {
        {"corelib", "0c5e4f2a7b1d4e8f9a3b6c2d1e0f7a8b", "5", "7", "core runtime"},
        {"ctlplus", "7d3a9e1f5b2c4d6e8f0a1b2c3d4e5f60", "2", "0", "extra controls"},
        {"osuilib", "a1b2c3d4e5f60718293a4b5c6d7e8f90", "3", "0", "system interface"},
        {"miscfnlib", "ffeeddccbbaa99887766554433221100", "3", "1", "\xb8\xa8\xd6\xfa"}, // a GBK description
    };

    image::Section constSection{.name = "const", .loadedSize = 0x12c, .data = patterned(0x12c, 3)};
    std::vector<std::uint32_t> libraryOffsets;
    std::size_t at = 0xae;
    for (const std::string& text : libraryNames) {
        libraryOffsets.push_back(static_cast<std::uint32_t>(at));
        std::memcpy(constSection.data.data() + at, text.c_str(), text.size() + 1);
        at += text.size() + 1;
    }
    for (const auto& [library, function] : dllCommandRows) {
        // Each DLL command stores two offsets into the const data: its library name and its
        // function name.
        model.dllCommands.push_back({libraryOffsets[library], static_cast<std::uint32_t>(at)});
        std::memcpy(constSection.data.data() + at, function.c_str(), function.size() + 1);
        at += function.size() + 1;
    }
    // A fixup packs its place and kind as offset << 3 | kind. For example, i = 0 gives 0x6d << 3 |
    // 3 = 0x36b.
    for (std::uint32_t i = 0; i < 9; ++i) // the port class's method table
        constSection.fixups.push_back((0x6d + 4 * i) << 3 | 3);

    image::Section code{.name = "code", .flags = 5, .loadedSize = 0x3832, .data = patterned(0x3832, 11)};
    // By the counts in the comment, kind 1 marks the 127 const places, kind 2 the next 10 and kind
    // 3 the single code place.
    for (std::uint32_t i = 0; i < 138; ++i) // 127 const, 10 var and 1 code place, then the 11 service stubs
        code.fixups.push_back((0x10 + 8 * i) << 3 | (i < 127 ? 1 : i < 137 ? 2 : 3));
    // The eleven stubs use kind 0, sit 6 bytes apart and end at 0x37fc, inside the 0x3832-byte
    // code.
    for (std::uint32_t i = 0; i < 11; ++i) code.fixups.push_back((0x37c0 + 6 * i) << 3 | 0);

    // The vector's order is the order of the header chain: var holds only a loaded size and no
    // stored bytes, and @reloc1 comes last.
    model.sections = {
        constSection,
        {.name = "form", .loadedSize = 0x1871, .data = patterned(0x1871, 5)},
        {.name = "help", .loadedSize = 0x38, .data = Bytes(0x38, 0)},
        code,
        {.name = "var", .flags = 0x13, .loadedSize = 0x14, .hasStoredData = false},
        image::makeRelocSection(realGroups(), declareRelocShort),
    };
    // assignLayout must succeed before the next two lines, because they read header and data
    // offsets that it sets.
    EXPECT_TRUE(image::assignLayout(model));
    // The entry is stored as an image offset; entryCodeOffset turns it back into 0x37aa relative
    // to the code data.
    model.entryImageOffset = model.findSection("code")->dataOffset + 0x37aa;
    model.word54 = model.findSection("const")->headerOffset;
    return model;
}

class RealLayout : public testing::Test {
protected:
    image::ProgramImage model = realLayoutImage();
    Bytes bytes = image::writeProgramImage(model).value();

    const image::Section& section(std::string_view name) { return *model.findSection(name); }
    // Returns the reader's error text. If the read unexpectedly succeeds, the EXPECT records the
    // failure and an empty string is returned.
    std::string expectError(const Bytes& input) {
        auto read = image::readProgramImage(input);
        EXPECT_FALSE(read.has_value());
        return read ? std::string() : read.error();
    }
};

TEST_F(RealLayout, writeThenReadGivesTheModelAndReadThenWriteGivesTheBytes) {
    auto read = image::readProgramImage(bytes);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, model);
    auto again = image::writeProgramImage(*read);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, bytes);
}

// With the full declaration all 0x340 group bytes are data and nothing is left over as trailing
// bytes.
TEST(RelocDeclaration, fullDeclarationRoundTripsWithoutTrailingBytes) {
    image::ProgramImage model = realLayoutImage(false);
    EXPECT_EQ(model.findSection("@reloc1")->data.size(), 0x340u);
    Bytes bytes = image::writeProgramImage(model).value();
    auto read = image::readProgramImage(bytes);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, model);
    EXPECT_TRUE(read->findSection("@reloc1")->trailing.empty());
    EXPECT_EQ(read->relocGroups().value(), realGroups());
}

TEST_F(RealLayout, headerOffsetsLandWhereTheChainSays) {
    const std::size_t listStart = 0x98 + 8 * 8;
    std::size_t listEnd = listStart;
    while (!(bytes[listEnd] == 0 && bytes[listEnd + 1] == 0)) ++listEnd;
    // 0x24 holds the first header offset, and 0x38 holds the DLL-command count. The scan above
    // stops at two zeros, the last record's NUL followed by the empty record's NUL.
    EXPECT_EQ(loadU32(bytes, 0x24), listEnd + 2); // the chain starts right after the empty record
    EXPECT_EQ(loadU32(bytes, 0x38), 8u);

    const char* kinds[] = {"const", "form", "help", "code", "var"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(loadU32(bytes, 0x40 + 4 * i), section(kinds[i]).headerOffset) << kinds[i];

    // Walk the chain in the written bytes: each header follows the previous data without a gap.
    std::uint32_t at = loadU32(bytes, 0x24);
    for (const image::Section& expected : model.sections) {
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(at, expected.headerOffset);
        // A header is 56 bytes plus 4 per fixup; the fixup count is at +48, the stored size at
        // +40, the data offset at +44 and the next header at +4.
        const std::uint32_t headerEnd = at + 56 + 4 * loadU32(bytes, at + 48);
        const std::uint32_t stored = loadU32(bytes, at + 40);
        const std::uint32_t dataOffset = loadU32(bytes, at + 44);
        const std::uint32_t next = loadU32(bytes, at + 4);
        // var has no data, so its data offset is 0xffffffff and the next header follows its own
        // header directly.
        if (expected.name == "var") {
            EXPECT_EQ(dataOffset, 0xffffffffu);
            EXPECT_EQ(stored, 0u);
            EXPECT_EQ(next, headerEnd);
        } else if (expected.name != "@reloc1") {
            EXPECT_EQ(dataOffset, headerEnd);
            EXPECT_EQ(next, dataOffset + stored);
        } else {
            // The last header ends the chain with 0xffffffff.
            EXPECT_EQ(next, 0xffffffffu);
        }
        at = next;
    }
    // The distances between the section headers of the console's image.
    EXPECT_EQ(section("form").headerOffset - section("const").headerOffset, 0x188u);
    EXPECT_EQ(section("help").headerOffset - section("form").headerOffset, 0x18a9u);
    EXPECT_EQ(section("code").headerOffset - section("help").headerOffset, 0x70u);
    EXPECT_EQ(section("var").headerOffset - section("code").headerOffset, 0x3abeu);
    EXPECT_EQ(section("@reloc1").headerOffset - section("var").headerOffset, 0x38u);
    EXPECT_EQ(section("const").dataOffset - section("const").headerOffset, 0x5cu);
    EXPECT_EQ(section("code").dataOffset - section("code").headerOffset, 0x28cu);
}

TEST_F(RealLayout, entryAndDllCommandNamesResolve) {
    auto read = image::readProgramImage(bytes).value();
    EXPECT_EQ(read.entryCodeOffset().value(), 0x37aau);
    auto names = read.dllCommandNames();
    ASSERT_TRUE(names) << names.error();
    ASSERT_EQ(names->size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ((*names)[i].library, libraryNames[dllCommandRows[i].first]);
        EXPECT_EQ((*names)[i].function, dllCommandRows[i].second);
    }
    // The GBK description comes back as the same raw bytes.
    EXPECT_EQ(read.libraries[3].description, "\xb8\xa8\xd6\xfa");
}

TEST_F(RealLayout, entryOutsideTheCodeIsReported) {
    // One byte before the code data and the first byte past its end are both refused.
    for (std::uint32_t entry : {section("code").dataOffset - 1, section("code").dataOffset + 0x3832}) {
        model.entryImageOffset = entry;
        auto offset = model.entryCodeOffset();
        ASSERT_FALSE(offset);
        EXPECT_NE(offset.error().find("header at 0x3c: entry routine offset " + hex(entry)), std::string::npos);
    }
}

TEST_F(RealLayout, dllCommandNameOutsideTheConstDataIsReported) {
    // 0x12c equals the const size, so this is the first offset outside. The message numbers
    // commands from 0 and points at 0x80: the function-name array starts at 0x58 + 4*8 = 0x78, and
    // command 2 is 8 bytes in.
    model.dllCommands[2].functionNameOffset = 0x12c;
    auto names = model.dllCommandNames();
    ASSERT_FALSE(names);
    EXPECT_EQ(names.error(), "header at 0x80: DLL command 2 function name offset 0x12c is outside the const data "
                             "(size 0x12c)");
}

TEST_F(RealLayout, relocGroupsAreReadByCountPastTheDeclaredEnd) {
    const image::Section& reloc = section("@reloc1");
    // The declared sizes stop 4 bytes short of the group bytes, yet the reader follows the counts
    // past the declared end.
    EXPECT_EQ(loadU32(bytes, reloc.headerOffset + 36), 0x33cu); // loaded size
    EXPECT_EQ(loadU32(bytes, reloc.headerOffset + 40), 0x33cu); // stored size
    EXPECT_EQ(bytes.size(), reloc.dataOffset + 0x340u);

    auto read = image::readProgramImage(bytes);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->relocGroups().value(), realGroups());
    EXPECT_EQ(model.relocGroups().value(), realGroups());

    // The final type place is the 4 bytes right after the declared end.
    EXPECT_EQ(loadU32(bytes, reloc.dataOffset + 0x33c), 0x2100u);
    // Group 3 is only its count of 0, directly followed by group 4's count.
    const std::size_t group3 = reloc.dataOffset + 4 * (1 + 193 + 1 + 9);
    EXPECT_EQ(loadU32(bytes, group3), 0u);
    EXPECT_EQ(loadU32(bytes, group3 + 4), 2u);
    EXPECT_EQ(loadU32(bytes, group3 + 8), 0x2000u);

    // Without the bytes past the declared end the last place is missing.
    Bytes cut(bytes.begin(), bytes.end() - 4);
    auto short_ = image::readProgramImage(cut);
    ASSERT_FALSE(short_);
    EXPECT_EQ(short_.error(),
              "@reloc1 group 4 at " + hex(group3 + 4) + ": count 2 runs past the end (" + hex(cut.size()) + ")");
}

// Each group is a little-endian count followed by its places. makeRelocSection by default declares
// everything but the last 4 bytes and keeps those as trailing.
TEST(RelocBytes, countsThenPlacesPerGroup) {
    image::RelocGroups groups;
    groups.groups[0] = {0x10};
    groups.groups[3] = {0x20, 0x24};
    const Bytes expected = {1, 0, 0, 0, 0x10, 0, 0,    0, 0, 0, 0,    0, 0, 0,
                            0, 0, 2, 0, 0,    0, 0x20, 0, 0, 0, 0x24, 0, 0, 0};
    EXPECT_EQ(image::relocBytes(groups), expected);
    image::Section reloc = image::makeRelocSection(groups);
    EXPECT_EQ(reloc.loadedSize, expected.size() - 4);
    EXPECT_EQ(reloc.data, Bytes(expected.begin(), expected.end() - 4));
    EXPECT_EQ(reloc.trailing, Bytes(expected.end() - 4, expected.end()));
}

TEST(TruncatedHeader, everyLengthShorterThanTheHeaderIsAnError) {
    // With eight DLL commands the header is 0x58 fixed bytes and two arrays of eight offsets.
    const Bytes full = image::writeProgramImage(realLayoutImage()).value();
    // Below 0x58 the fixed-header check fails. From 0x58 to 0x97 the count at 0x38 is readable,
    // and its two arrays of 32 bytes each do not fit.
    for (std::size_t length = 0; length < 0x98; ++length) {
        const Bytes cut(full.begin(), full.begin() + length);
        auto read = image::readProgramImage(cut);
        ASSERT_FALSE(read) << length;
        if (length < 0x58)
            EXPECT_EQ(read.error(),
                      "header at 0x0: image size " + hex(length) + " is shorter than the 0x58-byte fixed header");
        else
            EXPECT_EQ(read.error(), "header at 0x38: DLL-command count 8 puts the name offset arrays past the "
                                    "image (size " +
                                        hex(length) + ")");
    }
}

TEST_F(RealLayout, everyTruncationIsAnErrorNamingAnOffset) {
    // The @reloc1 groups run to the last byte, so no shorter prefix is a whole image.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        Bytes cut(bytes.begin(), bytes.begin() + length); // its own buffer, so ASan sees any overread
        auto read = image::readProgramImage(cut);
        ASSERT_FALSE(read) << "length " << hex(length);
        // Each message must name the offset it refers to.
        ASSERT_NE(read.error().find(" at 0x"), std::string::npos) << read.error();
    }
}

// field gives the byte offset to overwrite, value the 32-bit word to write there, and message the
// exact error. All three take the model, so they follow the offsets assignLayout chose.
struct Patch {
    std::string what;
    std::function<std::size_t(const image::ProgramImage&)> field; // where to write
    std::function<std::uint32_t(const image::ProgramImage&, std::size_t imageSize)> value;
    std::function<std::string(const image::ProgramImage&, std::size_t imageSize)> message;
};

std::uint32_t headerOf(const image::ProgramImage& m, std::string_view name) {
    return m.findSection(name)->headerOffset;
}

TEST_F(RealLayout, malformedFieldsAreErrorsNamingFieldAndOffset) {
    using M = const image::ProgramImage&;
    const std::vector<Patch> patches = {
        {"chain loops back to the first section", [](M m) { return headerOf(m, "@reloc1") + 4; },
         [](M m, std::size_t) { return headerOf(m, "const"); },
         [](M m, std::size_t) {
             return "section header at " + hex(headerOf(m, "@reloc1")) + ": next header offset " +
                    hex(headerOf(m, "const")) + " loops back to an earlier section";
         }},
        {"section points at itself", [](M m) { return headerOf(m, "help") + 4; },
         [](M m, std::size_t) { return headerOf(m, "help"); },
         [](M m, std::size_t) {
             return "section header at " + hex(headerOf(m, "help")) + ": next header offset " +
                    hex(headerOf(m, "help")) + " loops back to an earlier section";
         }},
        {"chain leaves the buffer", [](M m) { return headerOf(m, "code") + 4; },
         [](M, std::size_t size) { return std::uint32_t(size - 20); },
         [](M m, std::size_t size) {
             return "section header at " + hex(headerOf(m, "code")) + ": next header offset " + hex(size - 20) +
                    " leaves the image (size " + hex(size) + ")";
         }},
        {"first header far outside", [](M) { return std::size_t(0x24); }, [](M, std::size_t) { return 0xfffffff0u; },
         [](M, std::size_t size) {
             return "header at 0x24: first section header offset 0xfffffff0 leaves the image (size " + hex(size) + ")";
         }},
        {"fixup count whose byte count wraps 32 bits", [](M m) { return headerOf(m, "form") + 48; },
         [](M, std::size_t) { return 0x40000000u; },
         [](M m, std::size_t size) {
             return "section header at " + hex(headerOf(m, "form")) +
                    ": fixup count 1073741824 runs past the image "
                    "(size " +
                    hex(size) + ")";
         }},
        {"largest fixup count", [](M m) { return headerOf(m, "code") + 48; },
         [](M, std::size_t) { return 0xffffffffu; },
         [](M m, std::size_t size) {
             return "section header at " + hex(headerOf(m, "code")) +
                    ": fixup count 4294967295 runs past the image "
                    "(size " +
                    hex(size) + ")";
         }},
        {"header size disagrees with the fixup count", [](M m) { return std::size_t(headerOf(m, "const")); },
         [](M, std::size_t) { return 56u + 4 * 9 + 1; },
         [](M m, std::size_t) {
             return "section header at " + hex(headerOf(m, "const")) +
                    ": header size 0x5d is not 56 + 4 * fixup count 9";
         }},
        {"stored size runs past the image", [](M m) { return headerOf(m, "code") + 40; },
         [](M, std::size_t) { return 0xfffffff0u; },
         [](M m, std::size_t size) {
             const auto& code = *m.findSection("code");
             return "section header at " + hex(code.headerOffset) + ": stored size 0xfffffff0 at data offset " +
                    hex(code.dataOffset) + " runs past the image (size " + hex(size) + ")";
         }},
        {"data offset past the image", [](M m) { return headerOf(m, "help") + 44; },
         [](M, std::size_t size) { return std::uint32_t(size - 0x37); },
         [](M m, std::size_t size) {
             return "section header at " + hex(headerOf(m, "help")) + ": stored size 0x38 at data offset " +
                    hex(size - 0x37) + " runs past the image (size " + hex(size) + ")";
         }},
        {"stored size without stored data", [](M m) { return headerOf(m, "var") + 40; },
         [](M, std::size_t) { return 4u; },
         [](M m, std::size_t) {
             return "section header at " + hex(headerOf(m, "var")) +
                    ": stored size 0x4 given without stored data (data offset 0xffffffff)";
         }},
        {"DLL count puts the offset arrays past the end", [](M) { return std::size_t(0x38); },
         [](M, std::size_t) { return 0x20000000u; },
         [](M, std::size_t size) {
             return "header at 0x38: DLL-command count 536870912 puts the name offset arrays past the image (size " +
                    hex(size) + ")";
         }},
        {"largest DLL count", [](M) { return std::size_t(0x38); }, [](M, std::size_t) { return 0xffffffffu; },
         [](M, std::size_t size) {
             return "header at 0x38: DLL-command count 4294967295 puts the name offset arrays past the image (size " +
                    hex(size) + ")";
         }},
        {"kind offset disagrees with the chain", [](M) { return std::size_t(0x44); },
         [](M m, std::size_t) { return headerOf(m, "form") + 1; },
         [](M m, std::size_t) {
             return "header at 0x44: form section header offset " + hex(headerOf(m, "form") + 1) +
                    " does not match the chain (" + hex(headerOf(m, "form")) + ")";
         }},
        {"bytes after the name's NUL", [](M m) { return headerOf(m, "help") + 12 + 8; },
         [](M, std::size_t) { return 0x41414141u; },
         [](M m, std::size_t) {
             return "section header at " + hex(headerOf(m, "help")) + ": name padding at " +
                    hex(headerOf(m, "help") + 20) + " is not zero";
         }},
        {"@reloc1 group count runs past the image",
         [](M m) { return std::size_t(m.findSection("@reloc1")->dataOffset); },
         [](M, std::size_t) { return 0x40000000u; },
         [](M m, std::size_t size) {
             return "@reloc1 group 1 at " + hex(m.findSection("@reloc1")->dataOffset) +
                    ": count 1073741824 runs past the end (" + hex(size) + ")";
         }},
    };
    for (const Patch& patch : patches) {
        SCOPED_TRACE(patch.what);
        Bytes broken = bytes;
        storeU32(broken, patch.field(model), patch.value(model, bytes.size()));
        EXPECT_EQ(expectError(broken), patch.message(model, bytes.size()));
    }
}

TEST_F(RealLayout, nameFillingAllTwentyFourBytesIsRejected) {
    // The name field is 24 bytes at +12 of the header. Filling it completely leaves no room for a
    // NUL.
    const std::size_t name = section("help").headerOffset + 12;
    std::memset(bytes.data() + name, 'A', 24);
    EXPECT_EQ(expectError(bytes), "section header at " + hex(section("help").headerOffset) + ": name at " + hex(name) +
                                      " is not NUL-terminated within 24 bytes");
}

TEST(LibraryList, malformedListsAreErrors) {
    struct Case {
        std::string what, tail, message;
    };
    // Library records are CR-separated fields ending in NUL, and the list ends with an empty
    // record. In the second case the first record is 10 bytes, so record 2 starts at 0x62.
    const std::vector<Case> cases = {
        {"no closing empty record", std::string("a\rb\rc\rd\re\0", 10),
         "library list at 0x58: reaches the end of the image (size 0x62) without its closing empty record"},
        {"record without NUL", std::string("a\rb\rc\rd\re\0a\rb", 13),
         "library record 2 at 0x62: no terminating NUL before the end of the image (size 0x65)"},
        {"too few fields", std::string("a\rb\rc\0\0", 7),
         "library record 1 at 0x58: 3 fields, expected 5 (name, identifier, major, minor, description)"},
        {"too many fields", std::string("a\rb\rc\rd\re\rf\0\0", 13),
         "library record 1 at 0x58: 6 fields, expected 5 (name, identifier, major, minor, description)"},
        {"nothing after the header", "",
         "library list at 0x58: reaches the end of the image (size 0x58) without its closing empty record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The all-zero header gives a DLL-command count of 0, so both arrays are empty.
        Bytes bytes(0x58, 0); // no DLL commands: the list starts right after the fixed header
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        auto read = image::readProgramImage(bytes);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.message);
    }
}

TEST(LibraryList, endsAtTheFirstEmptyRecordNotTheFirstNul) {
    image::ProgramImage model;
    // The second record's last field is empty, but the record still holds fields, so it must not
    // be taken for the empty record that ends the list.
    model.libraries = {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", ""}};
    model.sections = {{.name = "help", .loadedSize = 1, .data = {7}}};
    ASSERT_TRUE(image::assignLayout(model));
    model.entryImageOffset = 0;
    const Bytes bytes = image::writeProgramImage(model).value();
    auto read = image::readProgramImage(bytes);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->libraries, model.libraries);
    EXPECT_EQ(read->sections, model.sections);
}

// One section more than the bound; the writer accepts it, and the reader reports the extra one as
// section 257.
TEST(SectionChain, moreSectionsThanTheBoundAreRejected) {
    image::ProgramImage model;
    for (std::size_t i = 0; i <= image::maxSections; ++i)
        model.sections.push_back({.name = "s" + std::to_string(i), .loadedSize = 0});
    const Bytes bytes = image::writeProgramImage(model).value();
    auto read = image::readProgramImage(bytes);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("starts section 257, more than the chain may hold"), std::string::npos);

    // Exactly the bound is read back without error.
    model.sections.pop_back();
    EXPECT_TRUE(image::readProgramImage(image::writeProgramImage(model).value()));
}

TEST(Writer, refusesModelsItCannotStore) {
    struct Case {
        std::string what;
        std::function<void(image::ProgramImage&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no sections", [](image::ProgramImage& m) { m.sections.clear(); },
         "the image has no sections; the chain needs at least one"},
        {"name of 24 bytes", [](image::ProgramImage& m) { m.sections[0].name = std::string(24, 'x'); },
         "section '" + std::string(24, 'x') + "': name must be at most 23 bytes without NUL"},
        {"CR in a library field", [](image::ProgramImage& m) { m.libraries[1].description = "two\rparts"; },
         "library 2: a field holds CR or NUL, which would split its record"},
        {"var with bytes", [](image::ProgramImage& m) { m.findSection("var")->data = {1}; },
         "section 'var': holds bytes but is marked without stored data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image::ProgramImage model = realLayoutImage();
        c.spoil(model);
        auto written = image::writeProgramImage(model);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), c.message);
    }
    image::ProgramImage longest = realLayoutImage();
    longest.sections[0].name = std::string(23, 'x');
    EXPECT_TRUE(image::writeProgramImage(longest));
}

} // namespace
