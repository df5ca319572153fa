// The one writer of the settings file. It changes only the entry asked for and keeps every other
// byte (unknown sections and keys, comments, blank lines, order, line ends), and replaces the
// file atomically: a temporary file in the same directory, flushed to disk, renamed over it,
// with the old file's mode. A file it could not read as settings is never written over.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Sets `key` in `[section]` of `file` to `value`, or removes the key when `value` is empty.
// A missing file (and its directory) is created; a link is followed and the file it names is
// replaced. The error says why nothing was changed.
std::expected<void, std::string> changeSetting(const std::filesystem::path &file, std::string_view section,
                                               std::string_view key, std::optional<std::string_view> value);

} // namespace platform
