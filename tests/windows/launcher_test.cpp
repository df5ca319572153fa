// The Windows launcher against small runtime libraries built for these tests, each run in a
// folder of its own with the per-user registry key set as the case needs: where it looks, what
// it refuses, and the box and exit code a user gets. The launcher and the libraries lie beside
// this test's own executable.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include "message_box_window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace message_box_window;

// Per-user key whose "Path" value the cases set to point the launcher at an installation folder.
constexpr const char* settingsKey = "Software\\Brevon\\Qel\\Install";
constexpr const char* errorText = "Not found the kernel library or the kernel library is invalid!";
// Compared with GetExitCodeProcess in every failing case; good cases expect 0.
constexpr DWORD failureExit = 0xFFFFFFFF; // ExitProcess(-1); a Unix parent sees 255

// The launcher and test libraries are looked up beside the running test executable; a null module
// makes GetModuleFileNameA return that executable's path and its length.
fs::path testDirectory() {
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return fs::path(std::string(path, length)).parent_path();
}

fs::path built(const char* name) { return testDirectory() / name; }

// Filled by runLauncher. outputWhenBoxShown and libraryLoadedAtBox are snapshots taken when a new
// box appears, with a later box overwriting them, so a failing case sees the state before the
// click lets the launcher end.
struct Run {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::string output; // the runtime libraries' standard error
    std::vector<Box> boxes;
    std::string outputWhenBoxShown;
    bool libraryLoadedAtBox = false;
};

// Whether the process has corelib.rtn or corelib.rtx loaded.
bool holdsRuntimeLibrary(DWORD processId) {
    // When no module list can be taken, the check is recorded as failed and true returned, so a
    // caller expecting no library also fails rather than passing on no data.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE) << "no module list: " << GetLastError();
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    bool found = false;
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    // Stops at the first module named like either runtime library; the comparison ignores case.
    for (BOOL more = Module32First(snapshot, &module); more && !found; more = Module32Next(snapshot, &module))
        found = lstrcmpiA(module.szModule, "corelib.rtn") == 0 || lstrcmpiA(module.szModule, "corelib.rtx") == 0;
    CloseHandle(snapshot);
    return found;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the launcher in `workDir` with standard error going to a file, answers each box it
// shows, and waits for its end.
Run runLauncher(const fs::path& launcher, const fs::path& workDir) {
    Run run;
    const fs::path outputFile = workDir / "output.txt";
    // Inheritable, so the child gets it through bInheritHandles TRUE. The read share lets readFile
    // open the file while the launcher still writes to it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputFile.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + launcher.string() + "\"";
    const BOOL started = CreateProcessA(launcher.string().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, workDir.string().c_str(), &startup, &process);
    // The parent's copy is closed at once; the child's inherited handle keeps the file open for as
    // long as the launcher runs.
    CloseHandle(output);
    EXPECT_TRUE(started) << "CreateProcess failed with " << GetLastError();
    if (!started) return run;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    HWND answered = nullptr;
    // Polls every 50 ms until the process ends, checking the 30 s deadline and then looking for a
    // shown window.
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            // A hung launcher is killed with code 1, and up to 5 s is allowed for it to end so its
            // exit code can be read.
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        HWND box = shownWindowOf(process.dwProcessId);
        // The box already clicked can stay visible for a moment after the posted click;
        // remembering it keeps it from being read and counted twice.
        if (!box || box == answered) continue;
        run.outputWhenBoxShown = readFile(outputFile);
        run.libraryLoadedAtBox = holdsRuntimeLibrary(process.dwProcessId);
        run.boxes.push_back(readBox(box));
        clickOk(box);
        answered = box;
    }
    // Read only after the loop has seen the process end, or after it was terminated.
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.output = readFile(outputFile);
    return run;
}

// A launcher copied into a folder of its own, an installation folder, and the registry key.
class Sandbox {
public:
    // The root name joins process id and tick count, so repeated or parallel runs get separate
    // folders. removeKey starts each case with no registry key at all.
    explicit Sandbox(bool longPaths) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        root_ = fs::path(temp) /
                ("korvane-launcher-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
        // Past the 128 characters a fixed buffer would hold, within what LoadLibrary takes.
        const std::string deep = longPaths ? std::string(60, 'd') + "\\" + std::string(60, 'e') + "\\" : "";
        // With longPaths each folder sits two 60-character levels deeper, e.g. root\ddd…\eee…\app.
        exeDir_ = root_ / (deep + "app");
        installDir_ = root_ / (deep + "install");
        fs::create_directories(exeDir_);
        fs::create_directories(installDir_);
        fs::copy_file(built("korvane-timer.exe"), launcher());
        removeKey();
    }
    // Cleanup errors are ignored, so a file the launcher still holds does not throw from the
    // destructor.
    ~Sandbox() {
        removeKey();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root() const { return root_; }
    fs::path launcher() const { return exeDir_ / "korvane-timer.exe"; }
    // beside() and installed() are the two places a case puts a library, under two different file
    // names.
    fs::path beside() const { return exeDir_ / "corelib.rtn"; }
    fs::path installed() const { return installDir_ / "corelib.rtx"; }
    std::string installDir() const { return installDir_.string(); }

    // Creates the key when it is absent. ASSERT_EQ in a void function returns early, so nothing is
    // written when the key cannot be opened.
    void setValue(const char* name, DWORD type, const void* data, DWORD size) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, settingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void setText(const char* name, const std::string& text) const {
        // The size counts the terminating NUL, as REG_SZ data includes it.
        setValue(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    void installAt(const std::string& dir) const { setText("Path", dir); }

private:
    // Deletes the parent of settingsKey with every subkey, so values from one case never reach the
    // next; the result is ignored because the key is usually absent.
    static void removeKey() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brevon"); }
    fs::path root_, exeDir_, installDir_;
};

void copyLibrary(const char* name, const fs::path& to) { fs::copy_file(built(name), to); }

// One launcher scenario: arrange fills the Sandbox, and fails selects between the error box with
// failureExit and a quiet exit with code 0.
struct SearchCase {
    const char* name;
    std::function<void(const Sandbox&)> arrange;
    bool fails;
    // Lines of the runtime library's standard error that must appear, in this order; on failure,
    // all of them before the box.
    std::vector<std::string> inOrder;
    bool longPaths = false;
    bool libraryRan = false; // a library whose entry ran may stay loaded
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class LauncherSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LauncherSearch, EndsWithTheExpectedCodeAndBox) {
    const auto& c = GetParam();
    Sandbox sandbox(c.longPaths);
    c.arrange(sandbox);

    // Started in the sandbox root, not the launcher's own folder; relativePathRefused relies on
    // "install" resolving from there.
    const auto run = runLauncher(sandbox.launcher(), sandbox.root());

    ASSERT_FALSE(run.timedOut) << "the launcher hung; output so far:\n" << run.output;
    EXPECT_EQ(run.exitCode, c.fails ? failureExit : 0u) << run.output;
    if (c.fails) {
        // A failing run must show exactly one box, and closing it must end the launcher.
        ASSERT_EQ(run.boxes.size(), 1u) << "one box, and it ends the launcher once closed";
        const Box& box = run.boxes.front();
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.statics, std::vector<std::string>{errorText});
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
        EXPECT_TRUE(box.icon) << "the box shows an icon";
        if (!c.libraryRan) {
            // Skipped for libraries whose entry ran, since those may stay loaded.
            EXPECT_FALSE(run.libraryLoadedAtBox) << "a library that gave no entry is unloaded first";
        }
    } else {
        EXPECT_TRUE(run.boxes.empty()) << "a box said: " << run.boxes.front().statics.front();
    }
    // Failing cases check only what was written before the box appeared; good cases check the
    // whole output.
    const std::string& seen = c.fails ? run.outputWhenBoxShown : run.output;
    std::size_t from = 0;
    for (const auto& line : c.inOrder) {
        const auto at = seen.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: \"" << line << "\" in\n"
                                         << seen << "\nwhole output:\n"
                                         << run.output;
        // The search resumes past each match, so lines must appear in the given order without
        // overlapping: for {asked, ran}, ran is only looked for after the end of asked.
        from = at + line.size();
    }
}

// Lines the fake runtime libraries write to standard error; asked comes before ran in a run that
// reaches the entry.
const std::string asked = "fake runtime: asked for 1000";
const std::string ran = "fake runtime: entry ran with an image";

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherSearch,
    ::testing::Values(
        // The installed library would fail: the one beside is the one that ran.
        SearchCase{"besideWins",
                   [](const Sandbox& s) {
                       // The beside library succeeds while the installed one lacks the export; a
                       // good exit shows the beside one was used.
                       copyLibrary("fake_runtime_returns_42.dll", s.beside());
                       copyLibrary("fake_runtime_no_export.dll", s.installed());
                       s.installAt(s.installDir());
                   },
                   false,
                   {asked, ran}},
        SearchCase{"installedPathWithTrailingBackslash",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       // The path ends in a backslash, so joining it with the file name must not
                       // produce a doubled separator that breaks the load.
                       s.installAt(s.installDir() + "\\");
                   },
                   false,
                   {asked, ran}},
        SearchCase{"installedPathWithoutTrailingBackslash",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       s.installAt(s.installDir());
                   },
                   false,
                   {asked, ran}},
        SearchCase{"installedWhenBesideIsNotALibrary",
                   [](const Sandbox& s) {
                       // A text file under the library's name beside the launcher; the case
                       // expects the launcher to fall back to the installed copy.
                       std::ofstream(s.beside()) << "not a library\n";
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       s.installAt(s.installDir());
                   },
                   false,
                   {asked, ran}},
        SearchCase{"longExecutableAndInstallationPaths",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       s.installAt(s.installDir());
                   },
                   false,
                   {asked, ran},
                   true},
        SearchCase{"nothingFound", [](const Sandbox&) {}, true, {}},
        SearchCase{"pathMissing",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       // The folder is stored under a different value name, so "Path" is absent
                       // although the library exists.
                       s.setText("Other", s.installDir());
                   },
                   true,
                   {}},
        // Relative to the folder the launcher starts in, where the library lies.
        SearchCase{"relativePathRefused",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       // "install" resolves from the working folder to the real installation
                       // folder, yet the case expects a refusal.
                       s.installAt("install");
                   },
                   true,
                   {}},
        SearchCase{"pathNotText",
                   [](const Sandbox& s) {
                       copyLibrary("fake_runtime_returns_42.dll", s.installed());
                       const DWORD number = 42;
                       // "Path" holds a number instead of text, so the type check alone must
                       // refuse it.
                       s.setValue("Path", REG_DWORD, &number, sizeof number);
                   },
                   true,
                   {}},
        SearchCase{"rtxMissing", [](const Sandbox& s) { s.installAt(s.installDir()); }, true, {}},
        SearchCase{"withoutGetNewSock",
                   [](const Sandbox& s) { copyLibrary("fake_runtime_no_export.dll", s.beside()); },
                   true,
                   {}},
        SearchCase{"nullEntry",
                   [](const Sandbox& s) { copyLibrary("fake_runtime_null_entry.dll", s.beside()); },
                   true,
                   {asked}},
        SearchCase{"imageRefused",
                   [](const Sandbox& s) { copyLibrary("fake_runtime_refuses_image.dll", s.beside()); },
                   true,
                   {asked, ran},
                   false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
