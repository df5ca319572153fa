// Finding the program image inside an executable: the section named for it, and a clear error for
// an ELF file whose tables do not fit it, never a read outside the file.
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
    static constexpr std::size_t namesAt = 0x40;
    static constexpr char names[] = "\0.shstrtab\0.korvane_image\0";
    static constexpr std::size_t imageAt = namesAt + sizeof names;
    static constexpr std::size_t imageSize = 5;
    static constexpr std::size_t tableAt = 0x80;
    static constexpr std::size_t entrySize = 0x40;
    Bytes bytes = Bytes(tableAt + 3 * entrySize, 0);

    Elf() {
        const std::uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
        std::memcpy(bytes.data(), ident, sizeof ident);
        put(bytes, 0x28, tableAt, 8);
        put(bytes, 0x3a, entrySize, 2);
        put(bytes, 0x3c, 3, 2);
        put(bytes, 0x3e, 1, 2);
        std::memcpy(bytes.data() + namesAt, names, sizeof names);
        std::memcpy(bytes.data() + imageAt, "IMAGE", imageSize);
        section(1, 1, namesAt, sizeof names);
        section(2, 11, imageAt, imageSize);
    }
    void section(std::size_t index, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
        const std::size_t at = tableAt + index * entrySize;
        put(bytes, at, name, 4);
        put(bytes, at + 0x18, offset, 8);
        put(bytes, at + 0x20, size, 8);
    }
};

TEST(FindImage, aFileThatIsNoElfFileIsTheImageItself) {
    const Bytes plain = {0x7f, 'E', 'L'};
    auto found = inspector::findImage(plain);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->data(), plain.data());
    EXPECT_EQ(found->size(), plain.size());
}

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
    elf.bytes.resize(Elf::tableAt + 2 * Elf::entrySize + 0x28);
    auto found = inspector::findImage(elf.bytes);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->size(), Elf::imageSize);

    elf.bytes.pop_back();
    found = inspector::findImage(elf.bytes);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "ELF section header 2 at 0x100 lies outside the file");
}

struct BrokenElf {
    const char* name;
    std::function<void(Elf&)> breakIt;
    std::string error;
};

void PrintTo(const BrokenElf& c, std::ostream* os) { *os << c.name; }

class FindImageRefuses : public testing::TestWithParam<BrokenElf> {};

TEST_P(FindImageRefuses, withAMessageNamingWhatDoesNotFit) {
    Elf elf;
    GetParam().breakIt(elf);
    auto found = inspector::findImage(elf.bytes);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), GetParam().error);
}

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
                                  put(e.bytes, 0x3c, 4, 2);
                                  e.section(2, 1, Elf::imageAt, Elf::imageSize);
                              },
                              "ELF section header 3 at 0x140 lies outside the file"}),
    [](const testing::TestParamInfo<BrokenElf>& info) { return info.param.name; });

} // namespace
