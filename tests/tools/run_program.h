// Runs one of the built programs as a user would: arguments, an environment variable or two, and
// what it printed and returned. A program that does not end in time is killed and fails the run.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_tools {

struct ProgramRun {
    std::optional<int> exitCode; // nothing: killed after the time limit, or died of a signal
    int signal = 0;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> environment; // set in the child
    bool unprivileged = false;                                    // as nobody when run as root
    std::chrono::milliseconds limit = std::chrono::seconds(20);
    int standardOutput = -1; // a descriptor (a pipe's end) for the child's standard output instead of a file
    // Called with the child's pid while it runs; the run then waits for it to end.
    std::function<void(pid_t, const std::filesystem::path& out)> whileRunning;
};

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options = {}) {
    char pattern[] = "/tmp/korvane-run-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const auto outFile = dir / "out", errFile = dir / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = options.standardOutput >= 0 ? options.standardOutput
                                                    : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(121);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (options.whileRunning) options.whileRunning(pid, outFile);
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = slurp(outFile);
    run.err = slurp(errFile);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return run;
}

} // namespace testing_tools
