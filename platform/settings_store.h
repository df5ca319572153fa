// The per-user settings store, read by section and key: the settings file on Linux
// (platform/linux/settings_file.h), the registry under HKEY_CURRENT_USER\Software\Brevon\Qel on
// Windows. Values are text; a store that cannot be used is an error naming it and the reason.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of `key` in `section`: nothing when the store, the section or the key is absent.
std::expected<std::optional<std::string>, std::string> lookupSetting(std::string_view section, std::string_view key);

// The same, with a store that cannot be used reported on standard error and read as no value.
std::optional<std::string> readSetting(std::string_view section, std::string_view key);

// The names of the values `section` holds, in the store's order; none when it is absent.
std::expected<std::vector<std::string>, std::string> settingNames(std::string_view section);

} // namespace platform
