#include "pty_port.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

PtyPort::PtyPort(int portNumber) {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    // Raw on both ends, so frame bytes pass untouched; then the test needs only the master.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    close(slave);
    slavePath_ = name;

    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome_ = true;
        previousConfigHome_ = old;
    }
    char dir[] = "/tmp/korvane-pty-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    configHome_ = dir;
    std::filesystem::create_directories(configHome_ / "Brevon");
    std::ofstream(configHome_ / "Brevon" / "Qel.conf") << "[Ports]\nCOM" << portNumber << "=" << slavePath_ << "\n";
    setenv("XDG_CONFIG_HOME", dir, 1);
}

PtyPort::~PtyPort() {
    if (master_ >= 0) close(master_);
    if (hadConfigHome_)
        setenv("XDG_CONFIG_HOME", previousConfigHome_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(configHome_, ignored);
}

std::vector<std::uint8_t> PtyPort::receive(std::size_t max, std::chrono::milliseconds wait) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (got.size() < max && master_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buffer[256];
        const auto n = read(master_, buffer, std::min(sizeof buffer, max - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

void PtyPort::send(const std::vector<std::uint8_t>& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write to the pty master failed");
}

void PtyPort::hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

} // namespace testing_support
