#include "settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "unique_fd.h"

namespace platform {
namespace {

std::string refusal(const std::filesystem::path& file, std::string_view why) {
    return "settings file " + file.string() + ": " + std::string(why);
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

std::optional<std::filesystem::path> settingsFile() {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is not taken: it would name another file in each directory the
    // program starts from.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return base / "Brevon" / "Qel.conf";
}

SettingsLoad readSettingsFile(const std::filesystem::path& file) {
    // Look before opening: opening a pipe or a device can block, or change a line's state.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(refusal(file, std::strerror(errno)));
    }
    if (!S_ISREG(before.st_mode))
        return std::unexpected(refusal(file, std::string(fileKind(before.st_mode)) + ", not a regular file"));
    if (static_cast<std::uintmax_t>(before.st_size) > settingsSizeLimit)
        return std::unexpected(refusal(file, "larger than " + std::to_string(settingsSizeLimit) + " bytes"));

    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(refusal(file, std::strerror(errno)));
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino ||
        opened.st_dev != before.st_dev)
        return std::unexpected(refusal(file, "replaced while being opened"));
    // One byte past the limit tells a file that grew since the look.
    std::string bytes(settingsSizeLimit + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const auto n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(refusal(file, std::strerror(errno)));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    auto load = settingsFromBytes(bytes);
    if (!load) return std::unexpected(refusal(file, load.error()));
    return load;
}

SettingsLoad loadSettings() {
    const auto file = settingsFile();
    if (!file) return std::nullopt;
    return readSettingsFile(*file);
}

std::expected<std::optional<std::string>, std::string> lookupSetting(std::string_view section, std::string_view key) {
    const auto load = loadSettings();
    if (!load) return std::unexpected(load.error());
    if (!*load) return std::nullopt;
    return findSetting(**load, section, key);
}

std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    auto value = lookupSetting(section, key);
    if (value) return *value;
    std::fprintf(stderr, "%s\n", value.error().c_str());
    return std::nullopt;
}

std::expected<std::optional<std::filesystem::path>, std::string> installDirectory() {
    const auto value = lookupSetting("Install", "Path");
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::nullopt;
    const auto& path = **value;
    if (path.empty() || path.front() != '/')
        return std::unexpected(
            refusal(settingsFile().value_or("Qel.conf"), "[Install] Path=" + path + " is not an absolute directory"));
    return std::filesystem::path(path);
}

} // namespace platform
