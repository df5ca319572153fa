// The launcher's search, written once for both systems, over a module system whose folders,
// libraries and settings each case makes up: what it loads in which order, what it asks of a
// library, what it unloads, what the user is told and what the process ends with.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "failure_report.h"
#include "launch.h"
#include "platform/module_system.h"
#include "runtime/program.h"

namespace {

// What a made-up library does when the launcher uses it.
enum class LibraryKind { runs, refuses, givesNoEntry, exportsNothing };

using Events = std::vector<std::string>;
// Set to the running case's FakeModules log so GetNewSock and entry calls, which cannot capture,
// land in the same ordered list as loads and unloads.
Events* events = nullptr; // of the case running now: the library functions below record into it
// runningEntry compares the pointer it receives with this array's address, so the launcher must
// pass the image through unchanged.
const char image[] = "image";

int runningEntry(const void* given) {
    events->push_back(given == image ? "entry ran with the image" : "entry ran with another image");
    return 42; // whatever a program that ran returns, the launcher ends normally
}
int refusingEntry(const void*) {
    events->push_back("entry refused the image");
    return runtime::programRefused;
}
// Records the version asked for and gives no entry; the givesNoEntry library exports it as its
// GetNewSock.
void* asked(std::int32_t version) {
    events->push_back("GetNewSock(" + std::to_string(version) + ")");
    return nullptr;
}
// Only version 1000 gets an entry; any other version gets a null pointer.
void* runningGetNewSock(std::int32_t version) {
    asked(version);
    return version == 1000 ? reinterpret_cast<void*>(&runningEntry) : nullptr;
}
void* refusingGetNewSock(std::int32_t version) {
    asked(version);
    return version == 1000 ? reinterpret_cast<void*>(&refusingEntry) : nullptr;
}

// Each key in files is a full path the launcher may load; a path absent from it fails to load.
class FakeModules final : public platform::ModuleSystem {
public:
    std::map<std::string, LibraryKind> files;
    std::expected<std::string, std::string> ownFolder = "/app/";
    // The default is missing settings; each case sets both folders anyway.
    std::expected<std::string, std::string> installed = std::unexpected(std::string("settings file /home/qel.conf: missing"));
    Events log;

    // The handle is the address of the map element; std::map nodes do not move, so it stays valid
    // while files is unchanged, and symbol and unload cast it back.
    std::expected<ModuleSystem::Library, std::string> load(const std::string& file) override {
        log.push_back("load " + file);
        const auto found = files.find(file);
        if (found == files.end()) return std::unexpected(file + ": no such file");
        return &*found;
    }
    void* symbol(ModuleSystem::Library library, const char* name) override {
        const LibraryKind kind = static_cast<std::pair<const std::string, LibraryKind>*>(library)->second;
        // Only the GetNewSock name resolves; any other name is reported absent.
        if (std::string(name) != "GetNewSock") return nullptr;
        switch (kind) {
        case LibraryKind::runs: return reinterpret_cast<void*>(&runningGetNewSock);
        case LibraryKind::refuses: return reinterpret_cast<void*>(&refusingGetNewSock);
        case LibraryKind::givesNoEntry: return reinterpret_cast<void*>(&asked);
        case LibraryKind::exportsNothing: return nullptr;
        }
        // Reached only for a kind value outside the four enumerators.
        return nullptr;
    }
    void unload(ModuleSystem::Library library) override {
        // Logs the path so a case shows which library was unloaded.
        log.push_back("unload " + static_cast<std::pair<const std::string, LibraryKind>*>(library)->first);
    }
    // Not logged: only reading the install folder shows in events, so a case can tell whether the
    // settings were looked at.
    std::expected<std::string, std::string> executableFolder() override { return ownFolder; }
    std::expected<std::string, std::string> installFolder() override {
        log.push_back("read the install folder");
        return installed;
    }
    // The exit code goes in parentheses, so a case pins the code the box is given.
    void showFailure(const char* caption, const char* text, int noDisplayExit) override {
        log.push_back(std::string("box ") + caption + ": " + text + " (" + std::to_string(noDisplayExit) + ")");
    }
};

const std::string beside = "/app/corelib.rtn";
const std::string rtx = "/opt/qel/corelib.rtx";
// The message box line the log must end with whenever the launch fails.
const std::string box = "box Error: Not found the kernel library or the kernel library is invalid! (" +
                        std::to_string(launcher::failureExit) + ")";
const std::string errorLine = "Error: Not found the kernel library or the kernel library is invalid!\n";

struct LaunchCase {
    const char* name;
    std::map<std::string, LibraryKind> files;
    std::expected<std::string, std::string> ownFolder;
    std::expected<std::string, std::string> installFolder;
    int exitCode;
    Events events;        // in order, and nothing else
    std::string stderrText; // all of it
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class Launch : public testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, LoadsAsksReportsAndEndsAsExpected) {
    const auto& c = GetParam();
    FakeModules modules;
    modules.files = c.files;
    modules.ownFolder = c.ownFolder;
    modules.installed = c.installFolder;
    // Points the free functions at this case's log; reset below so no later code writes into a log
    // that is gone.
    events = &modules.log;

    // Captures all that launch writes to standard error, which must equal stderrText exactly.
    testing::internal::CaptureStderr();
    const int exitCode = launcher::launch(modules, image);
    const std::string said = testing::internal::GetCapturedStderr();
    events = nullptr;

    EXPECT_EQ(exitCode, c.exitCode);
    // Comparing whole vectors checks the order and that nothing else was logged.
    EXPECT_EQ(modules.log, c.events);
    EXPECT_EQ(said, c.stderrText);
}

// Same text as the FakeModules default, so the expected stderr can quote it.
const std::unexpected<std::string> noSettings("settings file /home/qel.conf: missing");
const std::unexpected<std::string> ownFolderUnknown("the launcher's own directory is unknown");
constexpr int failed = launcher::failureExit;

// Traced: in installedWhenNoneBeside, /app/corelib.rtn is not in files, so the install folder is
// read and /opt/qel/corelib.rtx loads, is asked for version 1000 and runs; with the own folder
// unknown nothing is tried beside the executable and the install folder is read first; every
// failing case ends with the same box, error line and exit code failureExit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    testing::Values(
        // The settings are not read at all when the library beside the executable starts.
        LaunchCase{"besideWins",
                   {{beside, LibraryKind::runs}, {rtx, LibraryKind::refuses}},
                   "/app/",
                   "/opt/qel/",
                   0,
                   {"load " + beside, "GetNewSock(1000)", "entry ran with the image"},
                   ""},
        LaunchCase{"installedWhenNoneBeside",
                   {{rtx, LibraryKind::runs}},
                   "/app/",
                   "/opt/qel/",
                   0,
                   {"load " + beside, "read the install folder", "load " + rtx, "GetNewSock(1000)",
                    "entry ran with the image"},
                   ""},
        LaunchCase{"installedWhenOwnFolderUnknown",
                   {{beside, LibraryKind::refuses}, {rtx, LibraryKind::runs}},
                   ownFolderUnknown,
                   "/opt/qel/",
                   0,
                   {"read the install folder", "load " + rtx, "GetNewSock(1000)", "entry ran with the image"},
                   ""},
        LaunchCase{"noInstallFolder",
                   {},
                   "/app/",
                   noSettings,
                   failed,
                   {"load " + beside, "read the install folder", box},
                   "korvane: tried /app/corelib.rtn: no such file\n"
                   "korvane: tried settings file /home/qel.conf: missing, so no corelib.rtx to try\n" +
                       errorLine},
        LaunchCase{"neitherFolderKnown",
                   {},
                   ownFolderUnknown,
                   noSettings,
                   failed,
                   {"read the install folder", box},
                   "korvane: tried corelib.rtn: the launcher's own directory is unknown\n"
                   "korvane: tried settings file /home/qel.conf: missing, so no corelib.rtx to try\n" +
                       errorLine},
        LaunchCase{"noLibraryInEither",
                   {},
                   "/app/",
                   "/opt/qel/",
                   failed,
                   {"load " + beside, "read the install folder", "load " + rtx, box},
                   "korvane: tried /app/corelib.rtn: no such file\n"
                   "korvane: tried /opt/qel/corelib.rtx: no such file\n" +
                       errorLine},
        // A library that loaded but offers no entry ends the search: the installed one is not tried.
        LaunchCase{"missingExportUnloadsAndFails",
                   {{beside, LibraryKind::exportsNothing}, {rtx, LibraryKind::runs}},
                   "/app/",
                   "/opt/qel/",
                   failed,
                   {"load " + beside, "unload " + beside, box},
                   "korvane: tried /app/corelib.rtn: no GetNewSock export\n" + errorLine},
        LaunchCase{"nullEntryUnloadsAndFails",
                   {{rtx, LibraryKind::givesNoEntry}},
                   "/app/",
                   "/opt/qel/",
                   failed,
                   {"load " + beside, "read the install folder", "load " + rtx, "GetNewSock(1000)", "unload " + rtx, box},
                   "korvane: tried /app/corelib.rtn: no such file\n"
                   "korvane: tried /opt/qel/corelib.rtx: GetNewSock(1000) gave no entry\n" +
                       errorLine},
        // The program ran inside the library, which stays loaded; only the refusal is told.
        LaunchCase{"refusedImageFails",
                   {{rtx, LibraryKind::refuses}},
                   "/app/",
                   "/opt/qel/",
                   failed,
                   {"load " + beside, "read the install folder", "load " + rtx, "GetNewSock(1000)",
                    "entry refused the image", box},
                   "korvane: tried /opt/qel/corelib.rtx: the runtime refused the program\n" + errorLine}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
