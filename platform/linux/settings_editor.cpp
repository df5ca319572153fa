#include "settings_editor.h"

#include "platform/linux/settings_file.h"
#include "unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

std::string notChanged(const std::filesystem::path& file, std::string_view why) {
    return "settings file " + file.string() + ": " + std::string(why) + "; not changed";
}

std::string systemError(std::string_view doing) { return std::string(doing) + ": " + std::strerror(errno); }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a link names, so that the link stays and its target is what changes.
std::expected<std::filesystem::path, std::string> realTarget(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
    auto target = std::filesystem::canonical(file, ec);
    if (ec) return std::unexpected(notChanged(file, "a link to nothing usable: " + ec.message()));
    return target;
}

// The temporary name a writer with process id `pid` uses for its `attempt`-th try.
std::string temporaryName(std::string_view name, pid_t pid, int attempt) {
    return "." + std::string(name) + "." + std::to_string(pid) + "." + std::to_string(attempt) + ".tmp";
}

// The process id in a name temporaryName made for `name`, or nothing.
std::optional<pid_t> writerOf(std::string_view entry, std::string_view name) {
    const auto prefix = "." + std::string(name) + ".";
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return std::nullopt;
    entry.remove_prefix(prefix.size());
    entry.remove_suffix(4);
    const auto dot = entry.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == entry.size()) return std::nullopt;
    const auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digits(entry.substr(0, dot)) || !digits(entry.substr(dot + 1)) || dot > 9) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(entry.substr(0, dot))));
}

// A writer killed between creating its temporary file and renaming it leaves the file behind.
// Called with the writers' lock held, so no live writer of this file has one in flight; only
// files of processes that are gone are removed all the same.
void removeAbandonedTemporaryFiles(int dirFd, std::string_view name) {
    const int copy = ::dup(dirFd);
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        if (copy >= 0) ::close(copy);
        return;
    }
    ::rewinddir(listing);
    while (const dirent* e = ::readdir(listing)) {
        const auto pid = writerOf(e->d_name, name);
        if (pid && *pid > 0 && ::kill(*pid, 0) != 0 && errno == ESRCH) ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(listing);
}

// Writes `text` next to `file` and renames it over it; `old` is the replaced file's status.
std::expected<void, std::string> replaceFile(int dirFd, const std::filesystem::path& file, std::string_view text,
                                             const struct stat* old) {
    const auto name = file.filename().string();
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = temporaryName(name, ::getpid(), attempt);
        // 0666 less the umask for a new file, as any editor would create it.
        fd = ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return std::unexpected(notChanged(file, systemError("creating a temporary file")));
    }
    if (fd < 0) return std::unexpected(notChanged(file, "no free temporary file name"));
    UniqueFd temp(fd);
    auto fail = [&](std::string_view doing) {
        auto message = notChanged(file, systemError(doing));
        ::unlinkat(dirFd, tempName.c_str(), 0);
        return std::unexpected(std::move(message));
    };
    if (old) {
        if (::fchmod(temp.get(), old->st_mode & 07777) != 0) return fail("keeping the file's mode");
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(temp.get(), old->st_uid, old->st_gid) != 0)
            return fail("keeping the file's owner");
    }
    if (!writeAll(temp.get(), text)) return fail("writing the temporary file");
    if (::fsync(temp.get()) != 0) return fail("flushing the temporary file");
    if (::close(temp.release()) != 0) return fail("closing the temporary file");
    if (::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0) return fail("renaming the temporary file");
    ::fsync(dirFd); // the rename itself reaches the disk
    return {};
}

} // namespace

std::expected<void, std::string> editSettingsFile(const std::filesystem::path& requested, const SettingsEdit& edit) {
    const auto target = realTarget(requested);
    if (!target) return std::unexpected(target.error());
    const auto& file = *target;
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");

    std::error_code ec;
    const bool dirExisted = std::filesystem::is_directory(dir, ec);
    if (!dirExisted) {
        // No directory, no file: make one only for an edit that wants a file.
        const auto wanted = edit(std::nullopt);
        if (!wanted) return std::unexpected(notChanged(file, wanted.error()));
        if (!*wanted) return {};
        std::filesystem::create_directories(dir, ec);
        if (ec) return std::unexpected(notChanged(file, "creating " + dir.string() + ": " + ec.message()));
    }
    UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return std::unexpected(notChanged(file, systemError("opening " + dir.string())));
    // Writers of this file take turns, so one's change is never lost to another's rename.
    if (::flock(dirFd.get(), LOCK_EX) != 0) return std::unexpected(notChanged(file, systemError("locking")));

    removeAbandonedTemporaryFiles(dirFd.get(), file.filename().string());
    const auto load = readSettingsFile(file);
    // The reader's message already names the file.
    if (!load) return std::unexpected(load.error() + "; not changed");
    const auto wanted = edit(*load);
    if (!wanted) return std::unexpected(notChanged(file, wanted.error()));
    if (*wanted == *load) return {};
    if (!*wanted) {
        if (::unlinkat(dirFd.get(), file.filename().c_str(), 0) != 0 && errno != ENOENT)
            return std::unexpected(notChanged(file, systemError("removing it")));
        ::fsync(dirFd.get());
        return {};
    }
    const auto& text = **wanted;
    if (text.size() > settingsSizeLimit)
        return std::unexpected(notChanged(file, "it would grow past " + std::to_string(settingsSizeLimit) + " bytes"));

    struct stat oldStatus {};
    const bool existed = ::stat(file.c_str(), &oldStatus) == 0;
    return replaceFile(dirFd.get(), file, text, existed ? &oldStatus : nullptr);
}

std::expected<void, std::string> changeSetting(const std::filesystem::path& file, std::string_view section,
                                               std::string_view key, std::optional<std::string_view> value) {
    return editSettingsFile(file, [&](const std::optional<std::string>& current) -> SettingsEditResult {
        if (!value) {
            // Removing from no file leaves no file.
            if (!current) return std::nullopt;
            return withoutSetting(*current, section, key);
        }
        auto changed = withSetting(current.value_or(""), section, key, *value);
        if (!changed) return std::unexpected(changed.error());
        return std::optional<std::string>(std::move(*changed));
    });
}

} // namespace platform
