// The launcher against small runtime libraries built for these tests: where it looks, what it
// refuses, and the exit code and message a user gets for each.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "launched_process.h"

namespace {

namespace fs = std::filesystem;
using launcher_tests::runProgram;

// Unlike failure below, this keeps its newline, so the whole line is matched and a second copy can
// be counted.
constexpr const char* errorLine = "Error: Not found the kernel library or the kernel library is invalid!\n";

// A launcher copied into a folder of its own, a settings folder, and an installation folder.
class Sandbox {
public:
    // mkdtemp replaces the XXXXXX in place and creates the folder. With longPaths, the app and
    // install folders sit under two 90-character folders. The install folder's own name also
    // becomes 120 'i's followed by install. The config folder always stays short, directly under
    // root.
    explicit Sandbox(bool longPaths) {
        char pattern[] = "/tmp/korvane-launcher-XXXXXX";
        root_ = mkdtemp(pattern);
        const std::string deep = longPaths ? std::string(90, 'd') + "/" + std::string(90, 'e') + "/" : "";
        exeDir_ = root_ / (deep + "app");
        installDir_ = root_ / (deep + std::string(longPaths ? 120 : 0, 'i') + "install");
        configDir_ = root_ / "config" / "Brevon";
        for (const auto& dir : {exeDir_, installDir_, configDir_}) fs::create_directories(dir);
        // The launcher is copied into exeDir_, so beside() names the file next to this copy.
        fs::copy_file(LAUNCHER, launcher());
    }
    // The error_code form of remove_all reports failures instead of throwing, so the destructor
    // never throws.
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path launcher() const { return exeDir_ / "korvane-timer"; }
    // The library beside the launcher ends in .rtn, while the one in the installation folder ends
    // in .rtx.
    fs::path beside() const { return exeDir_ / "corelib.rtn"; }
    fs::path installed() const { return installDir_ / "corelib.rtx"; }
    fs::path installDir() const { return installDir_; }
    fs::path settingsFile() const { return configDir_ / "Qel.conf"; }
    // Passed as XDG_CONFIG_HOME, so settingsFile() lies at Brevon/Qel.conf under it.
    fs::path configHome() const { return root_ / "config"; }

    // Overwrites the file on each call; the temporary stream is flushed and closed at the end of
    // the statement.
    void writeSettings(const std::string& text) const { std::ofstream(settingsFile()) << text; }
    // installAt("/x") writes the two lines [Install] and Path=/x.
    void installAt(const std::string& path) const { writeSettings("[Install]\nPath=" + path + "\n"); }

private:
    fs::path root_, exeDir_, installDir_, configDir_;
};

// Copies a whole library, then cuts it to size bytes. For example, 4096 keeps the start of the
// file but, as the cases using it expect, leaves a loadable segment past the end.
void truncated(const fs::path& from, const fs::path& to, std::uintmax_t size) {
    fs::copy_file(from, to);
    fs::resize_file(to, size);
}

// One launcher scenario. arrange prepares the sandbox before launch, and exitCode is the status
// expected. An exitCode of 255 means the failure line must appear exactly once.
struct SearchCase {
    const char* name;
    std::function<void(const Sandbox&)> arrange;
    int exitCode;
    // Lines of standard error that must appear, in this order, each given by its start; {beside},
    // {installed} and {settings} stand for the sandbox's files. The lines that say where the
    // launcher looked ("korvane: tried ...") must all be listed.
    std::vector<std::string> inOrder;
    // longPaths selects the deep folders. settingsMustStayUnread adds the inotify check that the
    // launcher never opened the settings file.
    bool longPaths = false;
    bool settingsMustStayUnread = false;
};

// gtest prints a parameter through this, so a failing case shows its name instead of raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class LauncherSearch : public ::testing::TestWithParam<SearchCase> {};

const std::string tried = "korvane: tried ";
// Lines the fake runtime libraries write. The 1000 in asked matches the GetNewSock(1000) in the
// null-entry case.
const std::string ran = "fake runtime: entry ran with an image";
const std::string asked = "fake runtime: asked for 1000";
const std::string unloaded = "fake runtime: unloaded";
// The same text as errorLine without its newline, for inOrder lists, which match by line start.
const std::string failure = "Error: Not found the kernel library or the kernel library is invalid!";

TEST_P(LauncherSearch, EndsWithTheExpectedCodeAndMessage) {
    const auto& c = GetParam();
    // arrange runs before the watch is added, so its own writes to the settings file are not
    // counted as opens.
    Sandbox box(c.longPaths);
    c.arrange(box);

    // Whether the launcher so much as opens the settings file.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch exists before the launch, so any IN_OPEN by the launcher is queued. When no
    // settings file was made, nothing is watched and the read below finds nothing.
    if (fs::exists(box.settingsFile())) inotify_add_watch(watch, box.settingsFile().c_str(), IN_OPEN);

    // Only these three variables reach the launcher. HOME is the sandbox root, the parent of
    // configHome().
    auto run = runProgram(
        box.launcher(),
        {{"HOME", box.configHome().parent_path()}, {"XDG_CONFIG_HOME", box.configHome()}, {"PATH", "/usr/bin:/bin"}});
    // With a leading newline, each expected line is searched as "\n" plus its start, so text in
    // the middle of a line never matches.
    run.standardError.insert(0, "\n"); // every line, the first too, follows a newline
    char events[4096];
    // The descriptor is nonblocking, so read returns at once and fails when no event is queued;
    // any positive count means at least one open.
    const bool settingsOpened = read(watch, events, sizeof events) > 0;
    close(watch);

    ASSERT_FALSE(run.timedOut) << "the launcher hung; stderr so far:\n" << run.standardError;
    // runProgram leaves exitCode at -1 after a signal, so a crash is reported here first.
    ASSERT_EQ(run.signal, 0) << "the launcher died by signal " << run.signal << "\n" << run.standardError;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
    // 255 is the failure exit. Only then must errorLine appear, and it must never appear with exit
    // 0.
    const bool failed = c.exitCode == 255;
    const auto errorAt = run.standardError.find(errorLine);
    EXPECT_EQ(errorAt != std::string::npos, failed) << run.standardError;
    if (failed) {
        // Searching again from one past the first match finds a second copy, if there is one.
        EXPECT_EQ(run.standardError.find(errorLine, errorAt + 1), std::string::npos) << "said twice";
    }
    std::size_t from = 0;
    std::size_t triedLines = 0;
    // line is a copy, so the placeholders are replaced without changing the case. Only the first
    // occurrence of each mark is replaced.
    for (auto line : c.inOrder) {
        for (const auto& [mark, file] : {std::pair{"{beside}", box.beside()}, std::pair{"{installed}", box.installed()},
                                         std::pair{"{settings}", box.settingsFile()}})
            if (const auto at = line.find(mark); at != std::string::npos) line.replace(at, std::strlen(mark), file);
        if (line.starts_with(tried)) ++triedLines;
        // Each search starts where the previous match ended, which enforces the listed order.
        const auto at = run.standardError.find("\n" + line, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: \"" << line << "\" in\n" << run.standardError;
        // at is the newline before the line, so from lands on the line's last character and later
        // searches cannot go back before it.
        from = at + line.size();
    }
    // Counts every "korvane: tried" line actually written. It must equal the number listed, so an
    // unlisted place tried fails the case even when all listed lines are present.
    std::size_t said = 0;
    for (auto at = run.standardError.find("\n" + tried); at != std::string::npos;
         at = run.standardError.find("\n" + tried, at + 1))
        ++said;
    EXPECT_EQ(said, triedLines) << "places tried, not as listed:\n" << run.standardError;
    if (c.settingsMustStayUnread) {
        EXPECT_FALSE(settingsOpened) << "the settings file was opened";
    }
}

// The last lambda makes each case's name the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherSearch,
    ::testing::Values(
        SearchCase{"besideWinsAndSettingsStayUnread",
                   [](const Sandbox& b) {
                       // Beside holds a working library and the installed file one giving no
                       // entry. Only asked and ran are expected, so the beside library is used
                       // and, through settingsMustStayUnread, the settings are never opened.
                       fs::copy_file(FAKE_RETURNS_42, b.beside());
                       fs::copy_file(FAKE_NULL_ENTRY, b.installed());
                       b.installAt(b.installDir().string());
                   },
                   0,
                   {asked, ran},
                   false,
                   true},
        SearchCase{"installedPathWithTrailingSlash",
                   [](const Sandbox& b) {
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       // Same as the next case but with a trailing slash, so the launcher must
                       // join Path and corelib.rtx with or without one.
                       b.installAt(b.installDir().string() + "/");
                   },
                   0,
                   {asked, ran}},
        SearchCase{"installedPathWithoutTrailingSlash",
                   [](const Sandbox& b) {
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       b.installAt(b.installDir().string());
                   },
                   0,
                   {asked, ran}},
        SearchCase{"installedWhenBesideIsNotALibrary",
                   [](const Sandbox& b) {
                       // Beside is plain text. No tried line is listed, so the launcher must move
                       // on to the installed library without writing any for the rejected file.
                       std::ofstream(b.beside()) << "not a library\n";
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       b.installAt(b.installDir().string());
                   },
                   0,
                   {asked, ran}},
        SearchCase{"longExecutableAndInstallationPaths",
                   [](const Sandbox& b) {
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       b.installAt(b.installDir().string());
                   },
                   0,
                   {asked, ran},
                   true},
        // Relative to the directory the launcher starts in, where it would find the library.
        SearchCase{"relativeInstalledPathRefused",
                   [](const Sandbox& b) {
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       // Only the start of the settings line is checked, so its wording after
                       // "[Install] Path=" is free.
                       b.installAt(fs::relative(b.installDir(), fs::current_path()).string());
                   },
                   255,
                   {tried + "{beside}: No such file or directory",
                    tried + "settings file {settings}: [Install] Path=", failure}},
        SearchCase{"noSettingsFile",
                   [](const Sandbox&) {},
                   255,
                   {tried + "{beside}: No such file or directory",
                    tried + "settings file {settings}: missing, so no corelib.rtx to try", failure}},
        SearchCase{"pathMissing",
                   [](const Sandbox& b) {
                       fs::copy_file(FAKE_RETURNS_42, b.installed());
                       // The settings have an [Install] section but no Path key, so the library
                       // installed next to it must not be found.
                       b.writeSettings("[Install]\nOther=" + b.installDir().string() + "\n");
                   },
                   255,
                   {tried + "{beside}: No such file or directory",
                    tried + "settings file {settings}: no [Install] Path=, so no corelib.rtx to try", failure}},
        SearchCase{
            "rtxMissing",
            [](const Sandbox& b) { b.installAt(b.installDir().string()); },
            255,
            {tried + "{beside}: No such file or directory", tried + "{installed}: No such file or directory", failure}},
        SearchCase{"rtxNotALibrary",
                   [](const Sandbox& b) {
                       // The literals are split so that \x7f is not read together with the
                       // following E as one hex escape. The file holds the ELF magic and a few
                       // bytes, too short for a header.
                       std::ofstream(b.installed()) << "\x7f"
                                                       "ELF but nothing more";
                       b.installAt(b.installDir().string());
                   },
                   255,
                   {tried + "{beside}: No such file or directory",
                    tried + "{installed}: file shorter than the ELF header (offset 0)", failure}},
        SearchCase{"rtxIsADirectory",
                   [](const Sandbox& b) {
                       // A directory named corelib.rtx, refused by type rather than by content.
                       fs::create_directory(b.installed());
                       b.installAt(b.installDir().string());
                   },
                   255,
                   {tried + "{beside}: No such file or directory", tried + "{installed}: not a regular file", failure}},
        SearchCase{"truncatedBeside",
                   [](const Sandbox& b) { truncated(FAKE_RETURNS_42, b.beside(), 4096); },
                   255,
                   {tried + "{beside}: loadable segment beyond the end of the file",
                    tried + "settings file {settings}: missing", failure}},
        SearchCase{"truncatedInstalled",
                   [](const Sandbox& b) {
                       // The folder in Path exists and holds the cut library, so the refusal comes
                       // from its content.
                       truncated(FAKE_RETURNS_42, b.installed(), 4096);
                       b.installAt(b.installDir().string());
                   },
                   255,
                   {tried + "{beside}: No such file or directory",
                    tried + "{installed}: loadable segment beyond the end of the file", failure}},
        SearchCase{"fifoBeside",
                   [](const Sandbox& b) { ASSERT_EQ(mkfifo(b.beside().c_str(), 0600), 0); },
                   255,
                   {tried + "{beside}: not a regular file", tried + "settings file {settings}: missing", failure}},
        SearchCase{"fifoInstalled",
                   [](const Sandbox& b) {
                       // Opening a named pipe for reading can block. The case expects it refused
                       // as not a regular file rather than hanging, which runProgram's timeout
                       // would report.
                       ASSERT_EQ(mkfifo(b.installed().c_str(), 0600), 0);
                       b.installAt(b.installDir().string());
                   },
                   255,
                   {tried + "{beside}: No such file or directory", tried + "{installed}: not a regular file", failure}},
        SearchCase{"exportMissingIsUnloadedFirst",
                   [](const Sandbox& b) { fs::copy_file(FAKE_NO_EXPORT, b.beside()); },
                   255,
                   {unloaded, tried + "{beside}: no GetNewSock export", failure}},
        SearchCase{"nullEntryIsUnloadedFirst",
                   [](const Sandbox& b) { fs::copy_file(FAKE_NULL_ENTRY, b.beside()); },
                   255,
                   {asked, unloaded, tried + "{beside}: GetNewSock(1000) gave no entry", failure}},
        SearchCase{"entryReturning42StillEndsWithZero",
                   [](const Sandbox& b) { fs::copy_file(FAKE_RETURNS_42, b.beside()); },
                   0,
                   {asked, ran}},
        SearchCase{"runtimeRefusingTheImageIsAFailure",
                   [](const Sandbox& b) { fs::copy_file(FAKE_REFUSES_IMAGE, b.beside()); },
                   255,
                   {asked, ran, tried + "{beside}: the runtime refused the program", failure}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
