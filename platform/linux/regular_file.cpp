/*
 * Reads a whole regular file into a string, refusing anything over a byte limit, while a missing
 * file gives no value rather than an error. The path is checked with stat before it is opened
 * non-blocking, then the opened descriptor's inode and device must match what stat saw, so a file
 * swapped between the two steps is refused.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "unique_fd.h"

namespace platform {
namespace {

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string tooLarge(std::size_t limit) { return "larger than " + std::to_string(limit) + " bytes"; }

} // namespace

std::expected<std::optional<std::string>, std::string> readRegularFile(const std::filesystem::path& file,
                                                                       std::size_t limit) {
    // Look before opening: opening a pipe or a device can block, or change a line's state.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(std::string(std::strerror(errno)));
    }
    if (!S_ISREG(before.st_mode))
        return std::unexpected(std::string(fileKind(before.st_mode)) + ", not a regular file");
    // This only rejects early; the read loop below enforces the limit again, since the file may
    // have grown.
    if (static_cast<std::uintmax_t>(before.st_size) > limit) return std::unexpected(tooLarge(limit));

    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(std::string(std::strerror(errno)));
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino ||
        opened.st_dev != before.st_dev)
        return std::unexpected(std::string("replaced while being opened"));

    // Read to the end rather than to the size looked at: the file may have grown since, and one
    // byte past the limit is enough to tell.
    std::string bytes;
    std::size_t got = 0;
    // One byte past the size seen, capped at limit + 1: a 10-byte file with limit 100 gets 11
    // bytes, so the read that fills nothing ends the loop without any growth.
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), limit) + 1);
    while (true) {
        if (got == bytes.size()) {
            if (got > limit) return std::unexpected(tooLarge(limit));
            // Growth stops at limit + 1; filling that last byte makes got exceed limit and fails
            // the check above, also when limit is 0.
            bytes.resize(std::min(limit + 1, got * 2));
        }
        const auto n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
        // A read of 0 is end of file.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace platform
