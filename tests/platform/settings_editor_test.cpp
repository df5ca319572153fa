// The settings editor on disk: the one entry changes, every other byte stays, the file is replaced
// whole, and a file it cannot read as settings is left exactly as it was.
#include "platform/linux/settings_editor.h"
#include "platform/linux/settings_file.h"

#include "support/case_names.h"
#include "child_process.h"
#include "pty_port.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing_platform::runInChild;
using testing_platform::SettingsDir;
using testing_platform::writeBytes;

// Reads raw bytes so a BOM, CR and NUL compare exactly; a file that cannot be opened yields an
// empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One editor case: how to prepare the settings path, the COM3 value to write, the exact bytes
// expected afterwards, and whether the edit runs without privileges.
struct EditorCase {
    const char* name;
    std::function<void(const fs::path& file)> prepare;
    std::optional<std::string> value; // nothing: remove COM3
    std::optional<std::string> after; // the file's bytes afterwards; nothing: refused, file as it was
    bool unprivileged = false;
};
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class EditorFiles : public SettingsDir, public ::testing::WithParamInterface<EditorCase> {};

// The edit runs in a child with a 5-second limit, so an editor that blocks on a fifo fails the
// case. Afterwards either the new bytes must match exactly, or a refused file must keep its type
// and bytes; in both cases no stray file may remain in the directory.
TEST_P(EditorFiles, ChangesTheEntryOrNothingAtAll) {
    const auto& c = GetParam();
    // prepare writes into this directory; missing_file_and_directory then removes it again, so the
    // editor must create both.
    fs::create_directories(dir / "Brevon");
    c.prepare(file());
    if (c.unprivileged) {
        // The test directory stays traversable and the settings directory writable for the
        // unprivileged child, so only the file's own mode can stop it.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
        fs::permissions(dir / "Brevon", fs::perms::all);
    }
    // symlink_status records a link, fifo or directory as itself rather than its target, and only
    // a regular file's bytes are read, since reading a fifo would block.
    const bool wasRegular = fs::is_regular_file(fs::symlink_status(file()));
    const auto before = wasRegular ? readBytes(file()) : std::string();
    const auto type = fs::symlink_status(file()).type();

    const auto code = runInChild(
        [&] {
            const auto done = platform::changeSetting(
                file(), "Ports", "COM3", c.value ? std::optional<std::string_view>(*c.value) : std::nullopt);
            if (done) return 0;
            std::fprintf(stderr, "%s\n", done.error().c_str());
            // The message names the file once, whoever found the fault.
            const auto& message = done.error();
            const auto first = message.find("settings file ");
            // Exit 1 for a refusal naming the settings file exactly once, 2 for a message naming
            // it twice or not at all, so a refusal whose message is built wrongly fails the case.
            return first != std::string::npos && message.find("settings file ", first + 1) == std::string::npos ? 1 : 2;
        },
        c.unprivileged, std::chrono::seconds(5));
    // No code means the child ran past its limit or died.
    ASSERT_TRUE(code.has_value()) << "the editor blocked or crashed";
    if (c.after) {
        EXPECT_EQ(*code, 0);
        EXPECT_EQ(readBytes(file()), *c.after);
    } else {
        EXPECT_EQ(*code, 1);
        // Comparing the type shows that a refused link, fifo or directory was not replaced by a
        // regular file.
        EXPECT_EQ(fs::symlink_status(file()).type(), type);
        if (wasRegular) {
            EXPECT_EQ(readBytes(file()), before);
        }
    }
    std::vector<std::string> left;
    // Unreadable entries are skipped instead of throwing; any name other than the settings file
    // and the link target counts as a leftover temporary file.
    for (const auto& entry : fs::directory_iterator(dir / "Brevon", fs::directory_options::skip_permission_denied))
        if (entry.path().filename() != "Qel.conf" && entry.path().filename() != "real.conf")
            left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << "left behind: " << ::testing::PrintToString(left);
}

// A file laid out the Windows way: BOM, CRLF line ends, a comment, a blank line, lower-case
// section and key with blanks around '=', and other sections. The expected results keep all of it
// and replace only the value between its blanks, or drop the one COM3 line with its CRLF.
const std::string windowsStyle = "\xEF\xBB\xBF; written elsewhere\r\n[Install]\r\nPath=/opt/k\r\n\r\n[ports]\r\n"
                                 "com3 = /dev/ttyUSB0 \r\nCOM4=/dev/ttyUSB1\r\n[Keys]\r\nF1=x\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorFiles,
    ::testing::Values(
        EditorCase{"missing_file_and_directory", [](const fs::path& f) { fs::remove(f.parent_path()); }, "/dev/pts/7",
                   "[Ports]\nCOM3=/dev/pts/7\n"},
        EditorCase{"empty_file", [](const fs::path& f) { writeBytes(f, ""); }, "/dev/pts/7",
                   "[Ports]\nCOM3=/dev/pts/7\n"},
        EditorCase{"bom_crlf_comments_and_unknown_sections", [](const fs::path& f) { writeBytes(f, windowsStyle); },
                   "/dev/pts/7",
                   "\xEF\xBB\xBF; written elsewhere\r\n[Install]\r\nPath=/opt/k\r\n\r\n[ports]\r\n"
                   "com3 = /dev/pts/7 \r\nCOM4=/dev/ttyUSB1\r\n[Keys]\r\nF1=x\r\n"},
        EditorCase{"remove_keeps_the_rest", [](const fs::path& f) { writeBytes(f, windowsStyle); }, std::nullopt,
                   "\xEF\xBB\xBF; written elsewhere\r\n[Install]\r\nPath=/opt/k\r\n\r\n[ports]\r\n"
                   "COM4=/dev/ttyUSB1\r\n[Keys]\r\nF1=x\r\n"},
        EditorCase{"duplicate_keys", [](const fs::path& f) { writeBytes(f, "[Ports]\nCOM3=/a\nCOM3=/b\n"); }, "/dev/c",
                   "[Ports]\nCOM3=/dev/c\nCOM3=/b\n"},
        EditorCase{"link_target_changes_link_stays",
                   [](const fs::path& f) {
                       // The relative target resolves beside the link; the edit must rewrite
                       // real.conf and leave Qel.conf a link.
                       writeBytes(f.parent_path() / "real.conf", "[Ports]\n");
                       fs::create_symlink("real.conf", f);
                   },
                   "/dev/c", "[Ports]\nCOM3=/dev/c\n"},
        EditorCase{"not_text", [](const fs::path& f) { writeBytes(f, std::string("[Ports]\nCOM3=/a\0\n", 17)); },
                   "/dev/c", std::nullopt},
        EditorCase{"too_big",
                   [](const fs::path& f) { writeBytes(f, std::string(platform::settingsSizeLimit + 1, ';')); },
                   "/dev/c", std::nullopt},
        EditorCase{"fifo", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "/dev/c", std::nullopt},
        EditorCase{"directory", [](const fs::path& f) { fs::create_directory(f); }, "/dev/c", std::nullopt},
        EditorCase{"unreadable",
                   [](const fs::path& f) {
                       // Only the owner may write and nobody may read, so the child cannot read
                       // the file it is asked to change; the case runs unprivileged because root
                       // ignores the mode.
                       writeBytes(f, "[Ports]\nCOM3=/a\n");
                       fs::permissions(f, fs::perms::owner_write);
                   },
                   "/dev/c", std::nullopt, true},
        EditorCase{"value_that_would_break_the_line", [](const fs::path& f) { writeBytes(f, "[Ports]\nCOM3=/a\n"); },
                   "/dev/c\nCOM4=/x", std::nullopt}),
    testing_support::byName);

class EditorFile : public SettingsDir {};

// A child that exits at once is reaped, so its pid names a process no longer running. The editor
// must delete temporary files of this settings file with that pid and a .tmp ending, and keep
// those of a living pid, a non-numeric middle, another file's name or another ending.
TEST_F(EditorFile, RemovesTemporaryFilesThatWritersWhoDiedLeft) {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const auto deadName = [&](const std::string& rest) { return ".Qel.conf." + std::to_string(dead) + rest; };
    writeSettings("[Ports]\n");
    const auto brevon = file().parent_path();
    const std::vector<std::string> gone = {deadName(".0.tmp"), deadName(".17.tmp")};
    const std::vector<std::string> kept = {".Qel.conf." + std::to_string(::getpid()) + ".5.tmp", ".Qel.conf.notes.tmp",
                                           ".Other.conf." + std::to_string(dead) + ".0.tmp", deadName(".0.tmp.bak")};
    for (const auto& name : gone) writeBytes(brevon / name, "[Ports]\nCOM3=/half\n");
    for (const auto& name : kept) writeBytes(brevon / name, "mine");
    ASSERT_TRUE(platform::changeSetting(file(), "Ports", "COM3", "/dev/c").has_value());
    for (const auto& name : gone) EXPECT_FALSE(fs::exists(brevon / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(brevon / name)) << name;
    EXPECT_EQ(readBytes(file()), "[Ports]\nCOM3=/dev/c\n");
}

TEST_F(EditorFile, KeepsTheFilesMode) {
    writeSettings("[Ports]\n");
    // Mode 0640 must come back unchanged on the file that replaces the old one.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::changeSetting(file(), "Ports", "COM3", "/dev/a").has_value());
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(EditorFile, ReplacesTheFileWholeRatherThanRewritingIt) {
    // A reader holding the old file keeps seeing it whole: the new text arrives as a new file.
    writeSettings("[Ports]\nCOM3=/dev/a\n");
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    ASSERT_TRUE(platform::changeSetting(file(), "Ports", "COM3", "/dev/b").has_value());
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    // A different inode shows the path now names a new file instead of the old one rewritten in
    // place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(platform::findSetting(readBytes(file()), "Ports", "COM3"), "/dev/b");
}

TEST_F(EditorFile, WritersTakingTurnsLoseNoEntry) {
    // Two processes each add their own keys at the same time; without taking turns one's rename
    // would throw away the other's entries.
    writeSettings("[Ports]\n");
    // Each writer adds COM<first> through COM<first+39> and exits 1 at the first failed change.
    auto writer = [&](int first) {
        return [&, first] {
            for (int n = first; n < first + 40; ++n)
                if (!platform::changeSetting(file(), "Ports", "COM" + std::to_string(n), "/dev/x" + std::to_string(n)))
                    return 1;
            return 0;
        };
    };
    // Both start before either is waited for. The limit only turns a hang into a failure: each
    // change flushes twice, which on a busy disk takes far longer than here.
    testing_platform::Child first(writer(1));
    testing_platform::Child second(writer(101));
    ASSERT_EQ(first.wait(std::chrono::seconds(120)), 0);
    ASSERT_EQ(second.wait(std::chrono::seconds(120)), 0);
    const auto text = readBytes(file());
    // Keys 1 to 40 and 101 to 140 never overlap, so every one must still be present; the samples
    // take each writer's first, a middle and last key.
    for (int n : {1, 20, 40, 101, 120, 140})
        EXPECT_EQ(platform::findSetting(text, "Ports", "COM" + std::to_string(n)), "/dev/x" + std::to_string(n)) << n;
}

} // namespace
