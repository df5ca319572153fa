// The per-user settings store: an INI file under the user's configuration directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ${XDG_CONFIG_HOME:-$HOME/.config}/Brevon/Qel.conf; empty when neither variable is set.
std::optional<std::filesystem::path> settingsFile();

// The value of `key` in `[section]`, or nothing when the file, the section or the key is absent.
std::optional<std::string> readSetting(std::string_view section, std::string_view key);

// The same lookup on INI text.
std::optional<std::string> findSetting(std::string_view iniText, std::string_view section, std::string_view key);

} // namespace platform
