// Runs a check in a child process: with a time limit, so that a call that blocks fails the test
// instead of hanging it, and optionally without root's rights, so that "no access" can be seen.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace testing_platform {

inline constexpr uid_t nobodyId = 65534;

// A check running in a forked child. Children are forked from the test's own thread only:
// a fork from one of several threads may copy a lock another thread holds.
class Child {
public:
    explicit Child(const std::function<int()>& body, bool unprivileged = false) : pid_(::fork()) {
        if (pid_ == 0) {
            if (unprivileged && ::geteuid() == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0) ::_exit(120);
            }
            ::_exit(body());
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !reaped) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // The child's exit code, or nothing when it had to be killed after `limit` or died of a signal.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        if (pid_ < 0) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                reaped = true;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped = true;
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
    }

private:
    pid_t pid_;
    bool reaped = false;
};

inline std::optional<int> runInChild(const std::function<int()>& body, bool unprivileged = false,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return Child(body, unprivileged).wait(limit);
}

} // namespace testing_platform
