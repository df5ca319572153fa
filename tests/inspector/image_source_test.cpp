// Finding the program image inside an executable: the section named for it, and a clear error for
// an ELF or PE file whose tables do not fit it, never a read outside the file.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_source.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A minimal ELF64 file: header, section names, the image bytes, then three section headers (the
// null one, the names, the image section).
struct Elf {
    // The names table starts right after the 64-byte ELF64 header.
    static constexpr std::size_t namesAt = 0x40;
    // Offset 1 in this table starts ".shstrtab" and offset 11 starts ".korvane_image", the values
    // section() puts in each header's name field; sizeof counts the literal's own terminator too,
    // 27 bytes in all.
    static constexpr char names[] = "\0.shstrtab\0.korvane_image\0";
    // 0x40 + 27 = 0x5b, the offset the imagePastTheFile message names; the five image bytes end at
    // 0x60, before the section table.
    static constexpr std::size_t imageAt = namesAt + sizeof names;
    static constexpr std::size_t imageSize = 5;
    static constexpr std::size_t tableAt = 0x80;
    static constexpr std::size_t entrySize = 0x40;
    // Three 0x40-byte headers from 0x80 make the file 0x140 bytes long, so the table ends exactly
    // at the end of the file and any header past index 2 lies outside it.
    Bytes bytes = Bytes(tableAt + 3 * entrySize, 0);

    Elf() {
        // Magic, then class 2 (64-bit), data 1 (little-endian) and version 1; the broken cases
        // change bytes 4 and 5 to be refused.
        const std::uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
        std::memcpy(bytes.data(), ident, sizeof ident);
        // The ELF64 header fields the lookup reads: section table offset at 0x28, entry size at
        // 0x3a, entry count at 0x3c and names-section index at 0x3e; everything else stays zero.
        put(bytes, 0x28, tableAt, 8);
        put(bytes, 0x3a, entrySize, 2);
        put(bytes, 0x3c, 3, 2);
        put(bytes, 0x3e, 1, 2);
        std::memcpy(bytes.data() + namesAt, names, sizeof names);
        std::memcpy(bytes.data() + imageAt, "IMAGE", imageSize);
        // Header 0 stays all zero as the null section ELF reserves; header 1 describes the names
        // and header 2 the image.
        section(1, 1, namesAt, sizeof names);
        section(2, 11, imageAt, imageSize);
    }
    // Fills only the fields the lookup reads: name offset at 0, file offset at 0x18 and size at
    // 0x20 of header number index; the broken cases call it again to overwrite one header.
    void section(std::size_t index, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
        const std::size_t at = tableAt + index * entrySize;
        put(bytes, at, name, 4);
        put(bytes, at + 0x18, offset, 8);
        put(bytes, at + 0x20, size, 8);
    }
};

// Three bytes are a prefix of the ELF magic but too short to be a header, so nothing is parsed and
// the whole input comes back; the pointer check shows it is the same bytes.
TEST(FindImage, aFileThatIsNoElfFileIsTheImageItself) {
    const Bytes plain = {0x7f, 'E', 'L'};
    auto found = inspector::findImage(plain);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->data(), plain.data());
    EXPECT_EQ(found->size(), plain.size());
}

// data() must point into elf.bytes at 0x5b, so the found image is a view over the file's own
// bytes.
TEST(FindImage, anExecutableGivesItsImageSection) {
    const Elf elf;
    auto found = inspector::findImage(elf.bytes);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->data(), elf.bytes.data() + Elf::imageAt);
    EXPECT_EQ(std::string(found->begin(), found->end()), "IMAGE");
}

TEST(FindImage, aSectionHeaderNeedsOnlyTheFieldsTheLookupReads) {
    // Name, offset and size end 0x28 bytes into a section header; the rest may be cut off.
    Elf elf;
    // 0x80 + 2 * 0x40 + 0x28 = 0x128: the file ends right after header 2's size field, and the
    // image is still found.
    elf.bytes.resize(Elf::tableAt + 2 * Elf::entrySize + 0x28);
    auto found = inspector::findImage(elf.bytes);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->size(), Elf::imageSize);

    // One byte shorter, 0x127, header 2's size field no longer fits and the whole lookup is
    // refused.
    elf.bytes.pop_back();
    found = inspector::findImage(elf.bytes);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "ELF section header 2 at 0x100 lies outside the file");
}

// A file made unreadable in one way, and the message that names what no longer fits.
template <class File> struct Broken {
    // Used as the test name suffix and by PrintTo.
    const char* name;
    // Damages a freshly built File in place before the lookup runs.
    std::function<void(File&)> breakIt;
    std::string error;
};

// Lets googletest print a case by its name instead of the raw bytes of the struct.
template <class File> void PrintTo(const Broken<File>& c, std::ostream* os) { *os << c.name; }

// Each case starts from an intact File, so only breakIt's one change can cause the refusal.
template <class File> void expectRefused(const Broken<File>& broken) {
    File file;
    broken.breakIt(file);
    auto found = inspector::findImage(file.bytes);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), broken.error);
}

using BrokenElf = Broken<Elf>;

class FindImageRefuses : public testing::TestWithParam<BrokenElf> {};

TEST_P(FindImageRefuses, withAMessageNamingWhatDoesNotFit) { expectRefused(GetParam()); }

// Worked traces: entrySizeTooSmall writes 0x20, less than the 0x28 bytes the read fields need;
// namesIndexPastTheTable names section 3 of three; tableOffsetThatWrapsAround sets
// 0xffffffffffffffc0, and adding one 0x40 entry for section 1 wraps to 0; imagePastTheFile gives
// the image 0x1000 bytes from 0x5b; noImageSection points header 2's name at ".shstrtab".
INSTANTIATE_TEST_SUITE_P(
    Elf, FindImageRefuses,
    testing::Values(BrokenElf{"thirtyTwoBit", [](Elf& e) { e.bytes[4] = 1; },
                              "ELF header: only 64-bit little-endian executables are read"},
                    BrokenElf{"bigEndian", [](Elf& e) { e.bytes[5] = 2; },
                              "ELF header: only 64-bit little-endian executables are read"},
                    BrokenElf{"headerCutShort", [](Elf& e) { e.bytes.resize(0x3f); },
                              "ELF header: only 64-bit little-endian executables are read"},
                    BrokenElf{"entrySizeTooSmall", [](Elf& e) { put(e.bytes, 0x3a, 0x20, 2); },
                              "ELF header at 0x3a: section entry size 0x20 too small"},
                    BrokenElf{"namesIndexPastTheTable", [](Elf& e) { put(e.bytes, 0x3e, 3, 2); },
                              "ELF section names (section 3) lie outside the file"},
                    BrokenElf{"namesPastTheFile", [](Elf& e) { e.section(1, 1, Elf::namesAt, 0x1000); },
                              "ELF section names (section 1) lie outside the file"},
                    BrokenElf{"tablePastTheFile", [](Elf& e) { put(e.bytes, 0x28, 0x1000, 8); },
                              "ELF section names (section 1) lie outside the file"},
                    // Section 1 would lie at 0 after wrapping around: the ELF header, read as a section header.
                    BrokenElf{"tableOffsetThatWrapsAround", [](Elf& e) { put(e.bytes, 0x28, 0xffffffffffffffc0u, 8); },
                              "ELF section names (section 1) lie outside the file"},
                    BrokenElf{"imagePastTheFile", [](Elf& e) { e.section(2, 11, Elf::imageAt, 0x1000); },
                              "ELF section .korvane_image at 0x5b runs past the file"},
                    BrokenElf{"noImageSection", [](Elf& e) { e.section(2, 1, Elf::imageAt, Elf::imageSize); },
                              "the executable carries no .korvane_image section"},
                    BrokenElf{"moreSectionsThanTheFileHolds",
                              [](Elf& e) {
                                  // Four entries put header 3 at 0x80 + 3 * 0x40 = 0x140, exactly
                                  // where the file ends.
                                  put(e.bytes, 0x3c, 4, 2);
                                  // Renaming section 2 means no earlier header matches, so the
                                  // lookup must go on to header 3.
                                  e.section(2, 1, Elf::imageAt, Elf::imageSize);
                              },
                              "ELF section header 3 at 0x140 lies outside the file"}),
    [](const testing::TestParamInfo<BrokenElf>& info) { return info.param.name; });

// A minimal PE file: DOS header pointing at the PE signature, file header, a short optional
// header, two section headers (.text, then the image's), and the image's section: its length,
// the image at 16, padding to the virtual size and then to the stored size.
struct Pe {
    // The COFF header follows the 4-byte signature and is 20 bytes long, so the section table
    // starts at 0x40 + 24 + 0x10 = 0x68, and section 1 lies 40 bytes further, at 0x90.
    static constexpr std::size_t peAt = 0x40, optionalSize = 0x10, tableAt = peAt + 24 + optionalSize;
    // The image section starts with a 4-byte length; the image itself starts 16 bytes in, at
    // 0x110.
    static constexpr std::size_t sectionAt = 0x100, imageAt = sectionAt + 16, imageSize = 5;
    // The section counts 0x18 bytes, ending at 0x118, but stores 0x20, ending at 0x120, the end of
    // the file.
    static constexpr std::uint32_t virtualSize = 0x18, storedSize = 0x20;
    Bytes bytes = Bytes(sectionAt + storedSize, 0);

    Pe() {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        // The DOS header's field at 0x3c holds the offset of the PE signature.
        put(bytes, 0x3c, peAt, 4);
        std::memcpy(bytes.data() + peAt, "PE\0\0", 4);
        // Two sections in the count at offset 6 of the COFF header, and the optional header's size
        // at offset 20.
        put(bytes, peAt + 6, 2, 2);
        put(bytes, peAt + 20, optionalSize, 2);
        // .text lies at 0xf0 with four bytes, so the lookup has to pass over one section before
        // the one it wants.
        section(0, ".text", 4, 4, 0xf0);
        section(1, ".kvimage", virtualSize, storedSize, sectionAt);
        // Length 5 says only "IMAGE" belongs to the image; the "pad" bytes from 0x115 fall within
        // the virtual size but outside the image.
        put(bytes, sectionAt, imageSize, 4);
        std::memcpy(bytes.data() + imageAt, "IMAGEpad", 8);
    }
    // Writes the 40-byte header number index: name at 0, virtual size at 8, stored size at 16,
    // file offset at 20.
    void section(std::size_t index, const char* name, std::uint32_t virtualSize, std::uint32_t stored,
                 std::uint32_t offset) {
        const std::size_t at = tableAt + index * 40;
        std::memcpy(bytes.data() + at, name, std::strlen(name)); // eight bytes need no NUL
        put(bytes, at + 8, virtualSize, 4);
        put(bytes, at + 16, stored, 4);
        put(bytes, at + 20, offset, 4);
    }
};

TEST(FindImage, aWindowsExecutableGivesItsImageSectionWithoutThePadding) {
    Pe pe;
    auto found = inspector::findImage(pe.bytes);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->data(), pe.bytes.data() + Pe::imageAt);
    EXPECT_EQ(std::string(found->begin(), found->end()), "IMAGE");

    // A section without a virtual size is as long as its stored bytes.
    pe.section(1, ".kvimage", 0, Pe::storedSize, Pe::sectionAt);
    // With virtual size 0 the section ends at 0x100 + 0x20 = 0x120, so a length of 0x20 - 16 = 16
    // fills it exactly from 0x110.
    put(pe.bytes, Pe::sectionAt, Pe::storedSize - 16, 4);
    found = inspector::findImage(pe.bytes);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->size(), Pe::storedSize - 16);
}

using BrokenPe = Broken<Pe>;

class FindImageRefusesPe : public testing::TestWithParam<BrokenPe> {};

TEST_P(FindImageRefusesPe, withAMessageNamingFieldAndOffset) { expectRefused(GetParam()); }

// Worked traces: the DOS header needs up to 0x40 but 0x3e bytes are left; the optional header
// claims 0xffff bytes from 0x58; virtual size 0x28 exceeds the 0x20 stored; offset 0xfffffffe plus
// 0x20 stored bytes passes the 32-bit range and is refused; stored size 3 ends at 0x103, before
// the 4-byte length ends; length 9 from 0x110 needs up to 0x119, past the virtual end 0x118 though
// the stored bytes reach 0x120.
INSTANTIATE_TEST_SUITE_P(
    Pe, FindImageRefusesPe,
    testing::Values(
        BrokenPe{"dosHeaderCutShort", [](Pe& p) { p.bytes.resize(0x3e); },
                 "PE file: PE header offset at 0x3c needs 4 bytes but the file ends at 0x3e"},
        BrokenPe{"headerOffsetPastTheFile", [](Pe& p) { put(p.bytes, 0x3c, 0x80000000u, 4); },
                 "PE file: PE header offset 0x80000000 at 0x3c lies outside the file"},
        BrokenPe{"noSignature", [](Pe& p) { p.bytes[Pe::peAt] = 'N'; }, "PE file: PE signature at 0x40 is missing"},
        BrokenPe{"optionalHeaderPastTheFile", [](Pe& p) { put(p.bytes, Pe::peAt + 20, 0xffff, 2); },
                 "PE file: optional header at 0x58 needs 65535 bytes but the file ends at 0x120"},
        BrokenPe{"moreSectionsThanTheFileHolds",
                 [](Pe& p) {
                     // Nine sections in the count, more headers than the file has room for after
                     // the table start.
                     put(p.bytes, Pe::peAt + 6, 9, 2);
                     // Section 1 is renamed so no header matches .kvimage and the lookup walks on
                     // until a header no longer fits.
                     p.section(1, ".data", 1, 1, 0xf0);
                 },
                 "PE section header 5: section name at 0x120 needs 8 bytes but the file ends at 0x120"},
        BrokenPe{"virtualSizeBeyondTheStoredBytes",
                 [](Pe& p) { p.section(1, ".kvimage", 0x28, Pe::storedSize, Pe::sectionAt); },
                 "PE section .kvimage at 0x90: virtual size 0x28 exceeds its stored size 0x20"},
        BrokenPe{"sectionPastTheFile", [](Pe& p) { p.section(1, ".kvimage", 0x1000, 0x1000, Pe::sectionAt); },
                 "PE section .kvimage at 0x100 runs past the file"},
        BrokenPe{"sectionOffsetNearTheTopOfTheRange",
                 [](Pe& p) { p.section(1, ".kvimage", Pe::virtualSize, Pe::storedSize, 0xfffffffeu); },
                 "PE section .kvimage at 0xfffffffe runs past the file"},
        BrokenPe{"noImageSection", [](Pe& p) { p.section(1, ".kvimagf", 1, 1, Pe::sectionAt); },
                 "the executable carries no .kvimage section"},
        BrokenPe{"sectionTooShortForTheLength", [](Pe& p) { p.section(1, ".kvimage", 3, 3, Pe::sectionAt); },
                 "PE section .kvimage: image length at 0x100 needs 4 bytes but the section ends at 0x103"},
        // The image must end within the virtual size: the padding after it is no part of it.
        BrokenPe{"imageLongerThanTheSection", [](Pe& p) { put(p.bytes, Pe::sectionAt, 9, 4); },
                 "PE section .kvimage: image at 0x110 needs 9 bytes but the section ends at 0x118"},
        BrokenPe{"imageLengthNearTheTopOfTheRange", [](Pe& p) { put(p.bytes, Pe::sectionAt, 0xffffffffu, 4); },
                 "PE section .kvimage: image at 0x110 needs 4294967295 bytes but the section ends at 0x118"}),
    [](const testing::TestParamInfo<BrokenPe>& info) { return info.param.name; });

} // namespace
