/*
 * Starts a program with fork and execve, giving it exactly the given environment and its own path
 * as the only argument, and reads its standard error through a pipe until end of file or a
 * deadline. Then it reaps the child and reports its exit code or signal. A child that cannot be
 * executed exits with 127.
 */
#include "launched_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace launcher_tests {

Finished runProgram(const std::string& program, const std::map<std::string, std::string>& environment, int seconds) {
    std::vector<std::string> words;
    for (const auto& [name, value] : environment) words.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by words, so words must outlive the execve call; the
    // trailing nullptr ends the array.
    for (auto& word : words) envp.push_back(word.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(program.c_str(), argv, envp.data());
        // _exit skips the atexit handlers and stdio buffers copied from the parent by fork.
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file after the child
    // exits.
    close(pipeFds[1]);
    Finished result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        // A timeout, or an error such as an interrupted poll, loops back to recompute the time
        // left.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        result.standardError.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child in every case, including after SIGKILL, so no zombie is left behind.
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

} // namespace launcher_tests
