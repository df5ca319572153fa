// The settings store on Linux: an INI file under the user's configuration directory (see
// settings_text.h for its rules). Only a regular file of at most settingsSizeLimit bytes is
// read; anything else is refused, and nothing that could block or touch a device is opened.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "platform/settings_text.h"

namespace platform {

// ${XDG_CONFIG_HOME:-$HOME/.config}/Brevon/Qel.conf, where an XDG_CONFIG_HOME that is not an
// absolute path counts as unset; empty when neither variable is usable.
std::optional<std::filesystem::path> settingsFile();

// The text of `file`; nothing when it does not exist; an error naming the file and the reason
// when it exists but is not a readable regular text file within the size limit.
SettingsLoad readSettingsFile(const std::filesystem::path& file);

// readSettingsFile of settingsFile(); no file when neither variable is set.
SettingsLoad loadSettings();

// `[Install] Path=`, the directory that holds the installed runtime library: nothing when unset,
// an error when the file cannot be used or the path is empty or not absolute (a relative one
// would name a different directory depending on where the program was started).
std::expected<std::optional<std::filesystem::path>, std::string> installDirectory();

} // namespace platform
