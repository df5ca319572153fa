#include "serial_functions.h"

#include "platform/com_port_name.h"
#include "platform/port_reports.h"
#include "serial_claim.h"
#include "serial_devices.h"
#include "serial_handles.h"
#include "serial_line.h"
#include "serial_timeouts.h"
#include "platform/serial_write_counts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

std::int32_t fail(std::uint32_t code) {
    setLastError(code);
    return 0;
}

std::int32_t failOpen(std::uint32_t code) {
    setLastError(code);
    return INVALID_HANDLE_VALUE;
}

std::uint32_t openErrorFor(const DeviceFailure& failure) {
    switch (failure.problem) {
    case DeviceProblem::noAccess:
    case DeviceProblem::busy: return ERROR_ACCESS_DENIED;
    case DeviceProblem::missing: return failure.error == EIO ? ERROR_GEN_FAILURE : ERROR_FILE_NOT_FOUND;
    case DeviceProblem::notATerminal: return ERROR_FILE_NOT_FOUND;
    case DeviceProblem::failed: break;
    }
    return ERROR_GEN_FAILURE;
}

struct OpenedDevice {
    int fd;
    termios original; // the line settings as we found them
};

// The device opened, claimed and raw, or the error code.
std::optional<OpenedDevice> openDevice(const std::string& device, std::uint32_t& error, std::string& reason) {
    // O_NONBLOCK stays on: every wait goes through poll with its own deadline.
    const auto claimed = openClaimedDevice(device);
    if (!claimed) {
        error = openErrorFor(claimed.error());
        reason = describeDeviceFailure(device, claimed.error());
        return std::nullopt;
    }
    const int fd = *claimed;
    auto giveUp = [&](std::uint32_t code) {
        reason = std::string("failed (") + std::strerror(errno) + ")";
        ::close(fd);
        error = code;
        return std::nullopt;
    };
    ::ioctl(fd, TIOCEXCL);
    termios original{};
    if (::tcgetattr(fd, &original) != 0) return giveUp(ERROR_GEN_FAILURE);
    termios line = original;
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    // VMIN 0 would make an empty read return 0, which must keep meaning "hung up".
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &line) != 0) return giveUp(ERROR_GEN_FAILURE);
    return OpenedDevice{fd, original};
}

enum class Wait { ready, timedOut, hungUp, closed };

// The error behind the last hungUp on this thread, 0 when poll or an empty read said it.
thread_local int lineError = 0;

Wait hungUp(int error) {
    lineError = error;
    return Wait::hungUp;
}

// A device that fails mid-use is told once, with what the line said. Its handle stays open
// until the program closes it.
void reportLost(OpenPort& port) {
    if (!port.markLost()) return;
    const int error = lineError;
    std::string reason;
    if (error == 0)
        reason = "the device went away (hung up)";
    else if (error == EIO || error == ENXIO || error == ENODEV)
        reason = std::string("the device went away (") + std::strerror(error) + ")";
    else
        reason = std::string("failed (") + std::strerror(error) + ")";
    reportPort({PortReport::Event::lost, port.name(), port.device(), reason});
}

// fail() for a call whose wait ended without the bytes: a hang-up is a lost port.
std::int32_t failWait(OpenPort& port, Wait w) {
    if (w == Wait::hungUp) reportLost(port);
    return fail(w == Wait::closed ? ERROR_OPERATION_ABORTED : ERROR_GEN_FAILURE);
}

// Waits for `events` on the port until `deadline` (none: for ever).
Wait waitFor(const OpenPort& port, short events, std::optional<Clock::time_point> deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeoutMs = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        pollfd fds[2] = {{port.fd(), events, 0}, {port.wakeFd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return hungUp(errno);
        }
        if (fds[1].revents) return Wait::closed;
        // Data that came before a hang-up is still read; the read then reports the hang-up.
        if (fds[0].revents & events) return Wait::ready;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return hungUp(0);
        if (n == 0 && timeoutMs == 0) return Wait::timedOut;
    }
}

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// Writes until all `size` bytes are out (ready), the deadline has passed (timedOut) or the port
// fails; `done` counts what went out.
Wait writeUntil(const OpenPort& port, const unsigned char* bytes, std::size_t size, std::size_t& done,
                std::optional<Clock::time_point> deadline) {
    while (done < size) {
        const auto n = ::write(port.fd(), bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return hungUp(errno);
        const auto w = waitFor(port, POLLOUT, deadline);
        if (w != Wait::ready) return w;
    }
    return Wait::ready;
}

} // namespace

std::int32_t CreateFileA(const char* path, std::uint32_t, std::uint32_t, const void*, std::uint32_t, std::uint32_t,
                         std::int32_t) {
    // Only a port name reaches the file system, and only as the device it is mapped to. The
    // console's window shows no message for a port that does not open, so a report says which
    // port, which device and why (port_reports.h).
    const auto port = path ? parseComPortName(path) : std::nullopt;
    if (!port) {
        reportPort({PortReport::Event::notOpened, "\"" + printablePortName(path) + "\"", "",
                    "not a port name (COM1 to COM255)"});
        return failOpen(ERROR_FILE_NOT_FOUND);
    }
    const std::string name = "COM" + std::to_string(*port);
    const auto device = resolvePort(*port);
    if (!device) {
        // The message names the port itself.
        std::string_view reason = device.error();
        if (reason.starts_with(name + ": ")) reason.remove_prefix(name.size() + 2);
        reportPort({PortReport::Event::notOpened, name, "", std::string(reason)});
        return failOpen(ERROR_FILE_NOT_FOUND);
    }
    std::uint32_t error = 0;
    std::string reason;
    const auto opened = openDevice(device->path, error, reason);
    const int wakeFd = opened ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (opened && wakeFd < 0) {
        reason = std::string("failed (") + std::strerror(errno) + ")";
        ::tcsetattr(opened->fd, TCSANOW, &opened->original);
        ::close(opened->fd);
        error = ERROR_GEN_FAILURE;
    }
    if (wakeFd < 0) {
        reportPort({PortReport::Event::notOpened, name, device->path, reason});
        return failOpen(error);
    }
    termios line{};
    ::tcgetattr(opened->fd, &line);
    return addOpenPort(
        std::make_shared<OpenPort>(opened->fd, wakeFd, dcbFromTermios(line), opened->original, name, device->path));
}

std::int32_t GetCommState(std::int32_t handle, Dcb* dcb) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (!dcb) return fail(ERROR_INVALID_PARAMETER);
    *dcb = port->lineState();
    return 1;
}

std::int32_t SetCommState(std::int32_t handle, const Dcb* dcb) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (!dcb) return fail(ERROR_INVALID_PARAMETER);
    termios before{};
    if (::tcgetattr(port->fd(), &before) != 0) return fail(ERROR_GEN_FAILURE);
    const auto wanted = termiosWithDcb(before, *dcb);
    if (!wanted) return fail(ERROR_INVALID_PARAMETER);
    if (::tcsetattr(port->fd(), TCSANOW, &*wanted) != 0)
        return fail(errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
    // A driver that cannot run a rate keeps or rounds it and still reports success; give such a
    // line its old settings back. Data bits and parity are not compared: a pty forces them to 8N
    // though the bytes pass just the same, which is also why the settings are kept per handle.
    termios after{};
    if (::tcgetattr(port->fd(), &after) != 0) return fail(ERROR_GEN_FAILURE);
    if (cfgetospeed(&after) != cfgetospeed(&*wanted) || cfgetispeed(&after) != cfgetispeed(&*wanted)) {
        ::tcsetattr(port->fd(), TCSANOW, &before);
        return fail(ERROR_INVALID_PARAMETER);
    }
    Dcb kept = *dcb;
    kept.DCBlength = sizeof(Dcb);
    kept.flags |= dcbFlag::binary; // the only mode there is
    port->setLineState(kept);
    return 1;
}

std::int32_t SetCommTimeouts(std::int32_t handle, const CommTimeouts* timeouts) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (!timeouts) return fail(ERROR_INVALID_PARAMETER);
    port->setTimeouts(*timeouts);
    return 1;
}

std::int32_t ReadFile(std::int32_t handle, void* buffer, std::uint32_t toRead, std::uint32_t* read, void*) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (!read || (!buffer && toRead > 0)) return fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    if (toRead == 0) return 1;

    const auto wait = readWaitFor(port->timeouts(), toRead);
    const auto start = Clock::now();
    std::optional<Clock::time_point> totalDeadline;
    if (wait.total) totalDeadline = start + *wait.total;
    std::optional<Clock::time_point> intervalDeadline; // runs only once the first byte is in
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t got = 0;
    for (;;) {
        const auto w = waitFor(*port, POLLIN, earliest(totalDeadline, intervalDeadline));
        if (w == Wait::timedOut) return 1;
        if (w != Wait::ready) return failWait(*port, w);
        const auto n = ::read(port->fd(), out + got, toRead - got);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return failWait(*port, hungUp(n < 0 ? errno : 0)); // EIO, or end of file on a hung-up tty
        got += static_cast<std::uint32_t>(n);
        *read = got;
        if (got == toRead) return 1;
        const auto now = Clock::now();
        if (wait.returnOnFirstBytes) totalDeadline = now; // take what else is buffered, then return
        if (wait.interval) intervalDeadline = now + *wait.interval;
    }
}

std::int32_t WriteFile(std::int32_t handle, const void* buffer, std::uint32_t toWrite, std::uint32_t* written, void*) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (!written || (!buffer && toWrite > 0)) return fail(ERROR_INVALID_PARAMETER);
    *written = 0;
    if (toWrite == 0) return 1;

    std::optional<Clock::time_point> deadline;
    if (const auto limit = writeWaitFor(port->timeouts(), toWrite)) deadline = Clock::now() + *limit;
    std::lock_guard lock(port->writeMutex());
    auto& tail = port->unsentTail();
    if (port->unsentTailDropped()) tail.clear();
    // The rest of an earlier write goes first; while it cannot, nothing of this one may start.
    if (!tail.empty()) {
        std::size_t done = 0;
        const auto w = writeUntil(*port, tail.data(), tail.size(), done, deadline);
        tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(done));
        if (w != Wait::ready && w != Wait::timedOut) return failWait(*port, w);
        if (!tail.empty()) {
            countSerialWrite(false);
            return 1;
        }
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    const auto w = writeUntil(*port, in, toWrite, done, deadline);
    if (w != Wait::ready && w != Wait::timedOut) {
        *written = static_cast<std::uint32_t>(done);
        return failWait(*port, w);
    }
    // A write is all or nothing on the line: once begun, its rest is kept to follow.
    if (done > 0 && done < toWrite) tail.assign(in + done, in + toWrite);
    *written = done > 0 ? toWrite : 0;
    countSerialWrite(done > 0);
    return 1;
}

std::int32_t PurgeComm(std::int32_t handle, std::uint32_t flags) {
    const auto port = findOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    constexpr std::uint32_t known = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
    if (flags & ~known) return fail(ERROR_INVALID_PARAMETER);
    const bool rx = flags & PURGE_RXCLEAR;
    const bool tx = flags & PURGE_TXCLEAR;
    if (!rx && !tx) return 1;
    const int queue = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    if (::tcflush(port->fd(), queue) != 0) return fail(ERROR_GEN_FAILURE);
    if (tx) port->dropUnsentTail(); // the next write drops it, even if one is under way now
    return 1;
}

std::int32_t CloseHandle(std::int32_t handle) {
    const auto port = removeOpenPort(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    port->release();
    return 1;
}

} // namespace platform
