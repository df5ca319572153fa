/*
 * Finds the per-user settings file from the environment and reads it through readRegularFile and
 * settingsFromBytes. Each lookup reads the file afresh, and failures come back as text that names
 * the file.
 */
#include "settings_file.h"

#include <cstdlib>

#include "platform/regular_file.h"

namespace platform {
namespace {

std::string refusal(const std::filesystem::path& file, std::string_view why) {
    return "settings file " + file.string() + ": " + std::string(why);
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
    // The same relative path goes under either base directory.
    return base / "Brevon" / "Qel.conf";
}

SettingsLoad readSettingsFile(const std::filesystem::path& file) {
    const auto bytes = readRegularFile(file, settingsSizeLimit);
    if (!bytes) return std::unexpected(refusal(file, bytes.error()));
    // A file that does not exist is not an error: the load holds no text.
    if (!*bytes) return std::nullopt;
    auto load = settingsFromBytes(**bytes);
    // Text that does not parse as settings is refused with the file named, just like a read
    // failure.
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
    // With no file or no usable environment, every key reads as unset.
    if (!*load) return std::nullopt;
    return findSetting(**load, section, key);
}

std::expected<std::vector<std::string>, std::string> settingNames(std::string_view section) {
    const auto load = loadSettings();
    if (!load) return std::unexpected(load.error());
    // No file gives an empty list rather than an error.
    if (!*load) return std::vector<std::string>{};
    return settingKeys(**load, section);
}

std::expected<std::optional<std::filesystem::path>, std::string> installDirectory() {
    const auto value = lookupSetting("Install", "Path");
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::nullopt;
    const auto& path = **value;
    // The message names the settings file, or only its bare file name when no environment variable
    // gives a path.
    if (path.empty() || path.front() != '/')
        return std::unexpected(
            refusal(settingsFile().value_or("Qel.conf"), "[Install] Path=" + path + " is not an absolute directory"));
    return std::filesystem::path(path);
}

} // namespace platform
