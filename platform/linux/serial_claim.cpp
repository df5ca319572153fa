/*
 * Opens and locks a serial device, sorts open errors into a few problem kinds and words them for
 * users. openClaimedDevice opens the device, then requires a terminal, then takes a non-blocking
 * exclusive flock; probeDevice runs the same steps and closes at once. describeDeviceFailure turns
 * the result into text, naming the device's group for an access problem.
 */
#include "serial_claim.h"

#include "unique_fd.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

DeviceFailure openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EIO: return {DeviceProblem::missing, error}; // a node with no hardware behind it
    case EACCES:
    case EPERM:
    case EROFS: return {DeviceProblem::noAccess, error};
    case EBUSY: return {DeviceProblem::busy, error};
    default: return {DeviceProblem::failed, error};
    }
}

std::string groupOf(const std::string& device) {
    struct stat st {};
    // The group is "dialout" when stat fails, when the lookup fails or finds no entry, and when
    // the group is root (gid 0).
    if (::stat(device.c_str(), &st) != 0) return "dialout";
    // A group entry that needs more than 4096 bytes makes getgrgid_r fail (ERANGE), which also
    // yields "dialout".
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || st.st_gid == 0)
        return "dialout";
    return found->gr_name;
}

} // namespace

std::expected<int, DeviceFailure> openClaimedDevice(const std::string& device) {
    // O_NONBLOCK: no wait for a carrier; O_NOCTTY: a serial line never becomes our terminal.
    UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::unexpected(openFailure(errno));
    if (!::isatty(fd.get())) return std::unexpected(DeviceFailure{DeviceProblem::notATerminal, 0});
    // EWOULDBLOCK means another open descriptor holds the lock, so the device counts as busy; any
    // other error is a plain failure.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return std::unexpected(
            DeviceFailure{error == EWOULDBLOCK ? DeviceProblem::busy : DeviceProblem::failed, error});
    }
    // From here the caller must close the descriptor; closing it also ends the flock.
    return fd.release();
}

std::optional<DeviceFailure> probeDevice(const std::string& device) {
    const auto fd = openClaimedDevice(device);
    if (!fd) return fd.error();
    ::close(*fd); // also drops the lock
    return std::nullopt;
}

std::string describeDeviceFailure(const std::string& device, const DeviceFailure& failure) {
    switch (failure.problem) {
    case DeviceProblem::missing:
        // ENOENT and ENOTDIR mean no node at all; ENXIO, ENODEV and EIO mean a node with nothing
        // answering.
        return failure.error == ENOENT || failure.error == ENOTDIR ? "missing" : "missing (no device answers)";
    case DeviceProblem::noAccess: return "no access (join group " + groupOf(device) + ")";
    case DeviceProblem::busy: return "busy";
    case DeviceProblem::notATerminal: return "not a serial port";
    case DeviceProblem::failed: break;
    }
    return std::string("failed (") + std::strerror(failure.error) + ")";
}

} // namespace platform
