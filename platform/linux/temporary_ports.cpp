/*
 * Keeps a per-user store of port mappings, one file per port named like "COM3", holding a device=
 * line and a pid= line. An entry is live only while some open of its file holds an
 * open-file-description write lock and its pid names a running process.
 * TemporaryPortMapping::create writes an entry under a temporary name, locks it and hard-links it
 * into place, then keeps the descriptor, and so the lock, open until end(). Whoever can lock an
 * unheld entry or a leftover temporary file removes it, once the name is confirmed to still name
 * that file.
 */
#include "temporary_ports.h"

#include "device_path.h"
#include "platform/com_port_name.h"
#include "unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Entries larger than this are refused, so one read of this size takes in a whole entry.
constexpr std::size_t entrySizeLimit = 4096;

std::string problem(std::string_view what) { return "temporary port mappings: " + std::string(what); }

std::string systemProblem(std::string_view doing) { return problem(std::string(doing) + ": " + std::strerror(errno)); }

// The store's directory, checked to be the user's own and writable by nobody else: anyone who
// could write there could point the user's port at a device of their choice. The descriptor, the
// caller's to close, or -1 when it does not exist and `create` is false.
std::expected<int, std::string> openDirectory(bool create) {
    const auto dir = temporaryPortDirectory();
    if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(systemProblem("creating " + dir.string()));
    // O_NOFOLLOW makes a link in place of the directory fail with ELOOP instead of being followed.
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // -1 tells callers there is no store yet, which is not an error.
        if (errno == ENOENT && !create) return -1;
        if (errno == ELOOP || errno == ENOTDIR)
            return std::unexpected(problem(dir.string() + " is a link or not a directory; it is not used"));
        return std::unexpected(systemProblem("opening " + dir.string()));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(systemProblem("looking at " + dir.string()));
    if (st.st_uid != ::geteuid())
        return std::unexpected(problem(dir.string() + " belongs to user id " + std::to_string(st.st_uid) +
                                       ", not to this user; it is not used"));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return std::unexpected(problem(dir.string() + " can be written by other users; it is not used"));
    return fd.release();
}

// Port 3 gives "COM3"; portOfEntry reverses this through parsePortNumber.
std::string entryName(unsigned port) { return "COM" + std::to_string(port); }

std::optional<unsigned> portOfEntry(std::string_view name) {
    if (!name.starts_with("COM")) return std::nullopt;
    return parsePortNumber(name.substr(3));
}

// Matches the names create uses before it links an entry into place, such as ".COM3.1234.0.tmp".
bool isTemporaryName(std::string_view name) { return name.starts_with(".COM") && name.ends_with(".tmp"); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether anyone holds the owner's lock on `fd`; the lock is looked at, not taken.
bool isLocked(int fd) {
    // Zeroed l_start and l_len cover the whole file. Open-file-description locks conflict between
    // separate opens, even within one process, so this process's own mapping still shows as held
    // when read through a fresh descriptor.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true; // cannot tell: leave it be
    return lock.l_type != F_UNLCK;
}

// Fails at once, without waiting, when any other open of the file holds the lock; the lock lasts
// until this descriptor is closed.
bool takeLock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// EPERM means the process exists but belongs to another user, so it still counts as alive.
bool processLives(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// An entry or a half-made one whose owner is gone: removed, if it is still the same file by the
// time its lock is ours. Anything else is left alone.
void removeIfStale(int dir, const char* name) {
    // Opened for writing because a write lock needs it; O_NONBLOCK and O_NOCTTY stop whatever sits
    // under the name from blocking the open or becoming the controlling terminal.
    UniqueFd fd(::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    // A lock that cannot be taken means a live holder, so the entry stays.
    if (!takeLock(fd.get())) return;
    // The name is looked up again after locking, since it may have been replaced in the meantime;
    // the lock itself ends when fd closes on return.
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)) ::unlinkat(dir, name, 0);
}

void removeStaleEntries(int dir) {
    // fdopendir takes over the descriptor it is given, so a copy keeps `dir` open for the caller.
    const int copy = ::dup(dir);
    if (copy < 0) return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    while (const dirent* e = ::readdir(listing)) {
        const std::string_view name = e->d_name;
        // Only port entries and half-made ones are looked at; any other file in the directory is
        // left alone.
        if (portOfEntry(name) || isTemporaryName(name)) removeIfStale(dir, e->d_name);
    }
    ::closedir(listing);
}

// Returns the rest of the first line that starts with `key=`; for "device=/dev/ttyS0\npid=42\n",
// the key "pid" gives "42".
std::optional<std::string_view> field(std::string_view text, std::string_view key) {
    const auto prefix = std::string(key) + "=";
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto line = text.substr(start, end - start);
        if (line.starts_with(prefix)) return line.substr(prefix.size());
        start = end + 1;
    }
    return std::nullopt;
}

// The mapping in `name`: nothing when absent or stale, an error when it cannot be trusted.
std::expected<std::optional<TemporaryPort>, std::string> readEntry(int dir, unsigned port) {
    const auto name = entryName(port);
    const auto path = (temporaryPortDirectory() / name).string();
    UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) return std::unexpected(problem(path + " is a link; it is not used"));
        return std::unexpected(systemProblem("opening " + path));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(systemProblem("looking at " + path));
    // Only a regular file that belongs to this user and fits within entrySizeLimit is read.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || static_cast<std::size_t>(st.st_size) > entrySizeLimit)
        return std::unexpected(problem(path + " is not a small regular file of this user; it is not used"));
    // An unlocked entry has no live owner and counts as absent; it is not removed here.
    if (!isLocked(fd.get())) return std::nullopt;

    std::string text(entrySizeLimit, '\0');
    ssize_t got;
    while ((got = ::read(fd.get(), text.data(), text.size())) < 0 && errno == EINTR) {
    }
    if (got < 0) return std::unexpected(systemProblem("reading " + path));
    text.resize(static_cast<std::size_t>(got));

    const auto device = field(text, "device");
    const auto pidText = field(text, "pid");
    long pid = 0;
    // The pid text must parse to its end as a positive number.
    if (!device || !pidText ||
        std::from_chars(pidText->data(), pidText->data() + pidText->size(), pid).ptr !=
            pidText->data() + pidText->size() ||
        pid <= 0)
        return std::unexpected(problem(path + ": no device= and pid= lines"));
    // The lock may be a remover's that has not yet unlinked a dead owner's entry.
    if (!processLives(static_cast<pid_t>(pid))) return std::nullopt;
    // The device is checked only once the owner is known to be alive, so a stale entry never
    // causes an error.
    if (!isUsableDevicePath(*device))
        return std::unexpected(problem(path + ": device=" + std::string(*device) + " is not an absolute device path"));
    return TemporaryPort{port, std::string(*device), static_cast<pid_t>(pid)};
}

} // namespace

// Under XDG_RUNTIME_DIR when that is absolute; otherwise a directory under /tmp whose name ends in
// the effective user id.
std::filesystem::path temporaryPortDirectory() {
    // A relative runtime directory would depend on where each program was started.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "korvane-timer";
    return "/tmp/korvane-timer-" + std::to_string(::geteuid());
}

std::optional<std::string> temporaryPortDirectoryProblem() {
    const auto opened = openDirectory(false);
    // Only a store that exists but cannot be used is a problem; a missing one is not.
    if (!opened) return opened.error();
    if (*opened >= 0) ::close(*opened);
    return std::nullopt;
}

std::expected<std::optional<TemporaryPort>, std::string> liveTemporaryPort(unsigned port) {
    // A store this user cannot trust holds no mapping this user made: none counts.
    const auto opened = openDirectory(false);
    if (!opened || *opened < 0) return std::nullopt;
    const UniqueFd dir(*opened);
    return readEntry(dir.get(), port);
}

std::expected<std::vector<TemporaryPort>, std::string> liveTemporaryPorts() {
    const auto opened = openDirectory(false);
    std::vector<TemporaryPort> live;
    if (!opened || *opened < 0) return live;
    const UniqueFd dir(*opened);
    const int fd = dir.get();
    std::vector<unsigned> ports;
    // Listed through a copy, because fdopendir takes over its descriptor and `fd` is still needed
    // for the reads.
    const int copy = ::dup(fd);
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        if (copy >= 0) ::close(copy);
        return std::unexpected(systemProblem("listing " + temporaryPortDirectory().string()));
    }
    while (const dirent* e = ::readdir(listing))
        if (const auto port = portOfEntry(e->d_name)) ports.push_back(*port);
    ::closedir(listing);
    std::sort(ports.begin(), ports.end());
    for (const auto port : ports) {
        auto entry = readEntry(fd, port);
        // One entry that cannot be trusted fails the whole list.
        if (!entry) return std::unexpected(entry.error());
        if (*entry) live.push_back(std::move(**entry));
    }
    return live;
}

TemporaryPortMapping::TemporaryPortMapping(int directory, int file, std::string name, std::filesystem::path entry)
    : directory_(directory), file_(file), name_(std::move(name)), entry_(std::move(entry)) {}

std::expected<std::unique_ptr<TemporaryPortMapping>, std::string>
TemporaryPortMapping::create(unsigned port, const std::string& device) {
    if (!parsePortNumber(std::to_string(port)))
        return std::unexpected(problem("COM" + std::to_string(port) + " is not a port"));
    if (!isUsableDevicePath(device)) return std::unexpected(problem(device + " is not an absolute device path"));
    auto opened = openDirectory(true);
    if (!opened) return std::unexpected(opened.error());
    UniqueFd dir(*opened);
    const auto name = entryName(port);
    const auto path = temporaryPortDirectory() / name;
    const auto text = "device=" + device + "\npid=" + std::to_string(::getpid()) + "\n";

    // Stale entries, an old one for this port among them, are cleared before the new entry is
    // made.
    removeStaleEntries(dir.get());
    // The entry is written in full under another name and then linked in place: a reader never
    // sees half of it, and a link never replaces someone else's entry.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto temporary = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        // O_EXCL with the process id and the attempt number in the name; a name that already
        // exists moves on to the next attempt.
        UniqueFd file(::openat(dir.get(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(systemProblem("creating an entry in " + temporaryPortDirectory().string()));
        }
        // Someone clearing stale entries got to it first; it goes, and the next name is tried.
        if (!takeLock(file.get())) continue;
        if (::write(file.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            const auto message = systemProblem("writing " + path.string());
            ::unlinkat(dir.get(), temporary.c_str(), 0);
            return std::unexpected(message);
        }
        // linkat fails with EEXIST instead of replacing an entry. The temporary name is removed
        // whatever the result; on success the entry shares its file, and so its lock, with `file`.
        const int linked = ::linkat(dir.get(), temporary.c_str(), dir.get(), name.c_str(), 0);
        const int linkError = errno;
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        if (linked == 0)
            return std::unique_ptr<TemporaryPortMapping>(
                new TemporaryPortMapping(dir.release(), file.release(), name, path));
        if (linkError == ENOENT) continue; // cleared away before it was linked
        if (linkError != EEXIST) {
            errno = linkError;
            return std::unexpected(systemProblem("linking " + path.string()));
        }
        // The name is taken: a live mapping is refused, and a stale one is removed so the next
        // attempt can link again.
        const auto current = readEntry(dir.get(), port);
        if (!current) return std::unexpected(current.error());
        if (*current)
            return std::unexpected(problem(name + " is already mapped to " + (*current)->device + " by process " +
                                           std::to_string((*current)->owner) + "; only one mapping per port"));
        removeIfStale(dir.get(), name.c_str());
    }
    // Reached after 20 attempts, each lost to a race or to a stale entry.
    return std::unexpected(problem("could not create " + path.string() + " (too many attempts)"));
}

// Builds no message and returns an errno value: 0 when there is nothing to remove or when the name
// no longer refers to this mapping's file.
int TemporaryPortMapping::removeEntryForSignal() const noexcept {
    if (file_ < 0) return 0;
    struct stat mine {
    }, named{};
    if (::fstat(file_, &mine) != 0) return errno;
    // Only our own file: after a stale removal the name may already be another process's entry.
    if (::fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (!sameFile(mine, named)) return 0;
    if (::unlinkat(directory_, name_.c_str(), 0) != 0 && errno != ENOENT) return errno;
    return 0;
}

std::expected<void, std::string> TemporaryPortMapping::end() {
    if (file_ < 0) return {};
    // The entry is removed before the file is closed, so it never sits unlocked while it names
    // this live process.
    const int error = removeEntryForSignal();
    ::close(file_);
    ::close(directory_);
    // Resetting both descriptors makes a second end(), such as the destructor's, do nothing.
    file_ = directory_ = -1;
    if (error != 0) {
        errno = error;
        return std::unexpected(systemProblem("removing " + entry_.string()));
    }
    return {};
}

// Errors from end() are dropped here; a caller that wants them calls end() first.
TemporaryPortMapping::~TemporaryPortMapping() { (void)end(); }

} // namespace platform
