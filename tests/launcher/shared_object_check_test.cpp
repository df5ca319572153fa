// What the launcher checks before it hands a file to the dynamic loader: a file the loader would
// map past its end, or one for another machine, is refused with the field and offset named.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/linux/module_loader.h"

namespace {

using Bytes = std::vector<char>;

// istreambuf_iterator copies every byte, zeros and whitespace included.
Bytes soundLibrary() {
    std::ifstream in(FAKE_RETURNS_42, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Valid only while bytes holds at least a full header and is not reallocated, so each change uses
// it before resizing.
Elf64_Ehdr& header(Bytes& bytes) { return *reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }

struct CheckCase {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* complaint; // nullptr: the file passes
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class SharedObjectCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SharedObjectCheck, RefusesWhatTheLoaderCouldNotMapSafely) {
    const auto& c = GetParam();
    auto bytes = soundLibrary();
    // The library must exceed 8192 bytes so that cutting it to 4096 really drops a loadable
    // segment.
    ASSERT_GT(bytes.size(), 8192u);
    c.change(bytes);
    // Named after the process id so that concurrent runs of the test program do not share the
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("korvane-check-" + std::to_string(getpid()));
    // The temporary stream is flushed and closed at the end of the statement, before open reads
    // the file.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Used as a bool for success; on failure, error() holds the message.
    const auto checked = platform::checkSharedObject(fd);
    close(fd);
    std::filesystem::remove(file);
    if (!c.complaint) {
        EXPECT_TRUE(checked) << checked.error();
        return;
    }
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find(c.complaint), std::string::npos) << checked.error();
    // Every refusal must also name the offset where the check stopped.
    EXPECT_NE(checked.error().find("offset"), std::string::npos) << checked.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedObjectCheck,
    ::testing::Values(CheckCase{"sound", [](Bytes&) {}, nullptr},
                      CheckCase{"empty", [](Bytes& b) { b.clear(); }, "shorter than the ELF header"},
                      CheckCase{"shorterThanHeader", [](Bytes& b) { b.resize(40); }, "shorter than the ELF header"},
                      CheckCase{"noMagic", [](Bytes& b) { b[1] = 'X'; }, "no ELF magic"},
                      CheckCase{"otherClass", [](Bytes& b) { b[EI_CLASS] = ELFCLASS32; }, "ELF class"},
                      CheckCase{"otherByteOrder", [](Bytes& b) { b[EI_DATA] = ELFDATA2MSB; }, "byte order"},
                      CheckCase{"executableNotSharedObject", [](Bytes& b) { header(b).e_type = ET_EXEC; }, "e_type"},
                      CheckCase{"otherMachine", [](Bytes& b) { header(b).e_machine = EM_RISCV; }, "e_machine"},
                      CheckCase{"programHeaderSize", [](Bytes& b) { header(b).e_phentsize = 32; }, "e_phentsize"},
                      CheckCase{"programHeadersBeyondEnd", [](Bytes& b) { header(b).e_phoff = 0xFFFFFFFFFFFFFF00ull; },
                                "program headers beyond"},
                      CheckCase{"segmentCutOff", [](Bytes& b) { b.resize(4096); }, "loadable segment beyond"},
                      CheckCase{"segmentSizeOverflows",
                                [](Bytes& b) {
                                    // Every PT_LOAD segment gets a file size near the 64-bit
                                    // maximum, so offset plus size would wrap for any offset above
                                    // 8. It must still be seen as beyond the end.
                                    auto& h = header(b);
                                    // The program headers are rewritten in place at e_phoff,
                                    // inside the unchanged buffer.
                                    auto* segments = reinterpret_cast<Elf64_Phdr*>(b.data() + h.e_phoff);
                                    for (int i = 0; i < h.e_phnum; ++i)
                                        if (segments[i].p_type == PT_LOAD) segments[i].p_filesz = ~0ull - 8;
                                },
                                "loadable segment beyond"}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory opens read-only, so the check gets a real descriptor and must refuse it by type. The
// error is compared whole, with no offset.
TEST(SharedObjectCheck, RefusesADirectory) {
    const int fd = open("/tmp", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto checked = platform::checkSharedObject(fd);
    close(fd);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "not a regular file");
}

} // namespace
