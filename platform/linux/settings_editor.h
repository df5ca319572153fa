// The one writer of the settings file. It changes only the entry asked for and keeps every other
// byte (unknown sections and keys, comments, blank lines, order, line ends), and replaces the
// file atomically: a temporary file in the same directory, flushed to disk, renamed over it,
// with the old file's mode. A file it could not read as settings is never written over.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What an edit makes of the file's text: the new text, nothing to remove the file, or why not.
using SettingsEditResult = std::expected<std::optional<std::string>, std::string>;
// Gets the current text, nothing when there is no file.
using SettingsEdit = std::function<SettingsEditResult(const std::optional<std::string>& current)>;

// Runs `edit` on the file's current text while other writers of the file wait their turn, and
// writes what it returns the same way. Nothing is written when the text stays the same, nor when
// the file cannot be read as settings. A missing directory is created.
std::expected<void, std::string> editSettingsFile(const std::filesystem::path& file, const SettingsEdit& edit);

// Sets `key` in `[section]` of `file` to `value`, or removes the key when `value` is empty.
// A missing file (and its directory) is created; a link is followed and the file it names is
// replaced. The error says why nothing was changed.
std::expected<void, std::string> changeSetting(const std::filesystem::path& file, std::string_view section,
                                               std::string_view key, std::optional<std::string_view> value);

} // namespace platform
