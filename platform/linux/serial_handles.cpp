#include "serial_handles.h"

#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <limits>
#include <map>

namespace platform {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<OpenPort>> ports;
    std::int32_t next = 1;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

} // namespace

OpenPort::~OpenPort() {
    // A port never closed by handle (the program ended without it) still leaves the line as it was.
    if (!released_) ::tcsetattr(fd_, TCSANOW, &original_);
    ::close(fd_);
    ::close(wakeFd_);
}

CommTimeouts OpenPort::timeouts() const {
    std::lock_guard lock(mutex_);
    return timeouts_;
}

void OpenPort::setTimeouts(const CommTimeouts& timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

Dcb OpenPort::lineState() const {
    std::lock_guard lock(mutex_);
    return line_;
}

void OpenPort::setLineState(const Dcb& dcb) {
    std::lock_guard lock(mutex_);
    line_ = dcb;
}

void OpenPort::release() {
    released_ = true;
    // As a terminal program does: the next user of the device finds it as it was before us.
    // TCSANOW: what is still queued for the line is not waited for here.
    ::tcsetattr(fd_, TCSANOW, &original_);
    // TIOCEXCL outlives this descriptor while anything else holds the tty open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

std::int32_t addOpenPort(std::shared_ptr<OpenPort> port) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Handles are not reused at once, so a stale handle does not reach a newer port.
    while (t.ports.contains(t.next)) t.next = t.next == std::numeric_limits<std::int32_t>::max() ? 1 : t.next + 1;
    const auto handle = t.next;
    t.next = handle == std::numeric_limits<std::int32_t>::max() ? 1 : handle + 1;
    t.ports.emplace(handle, std::move(port));
    return handle;
}

std::shared_ptr<OpenPort> findOpenPort(std::int32_t handle) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.ports.find(handle);
    return it == t.ports.end() ? nullptr : it->second;
}

std::shared_ptr<OpenPort> removeOpenPort(std::int32_t handle) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.ports.find(handle);
    if (it == t.ports.end()) return nullptr;
    auto port = std::move(it->second);
    t.ports.erase(it);
    return port;
}

} // namespace platform
