// Reads a file named from outside (a path in a setting or on a command line) without letting the
// name do more than a file: only a regular file within a size bound is read, and nothing that
// could block or touch a device is opened. Linux's tools read files by it (linux/regular_file.cpp);
// the Windows build has no such reader.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes of `file` (a link to a regular file is followed); nothing when it does not exist; the
// reason when it is not a regular file, holds more than `limit` bytes or cannot be read. The
// reason does not name the file: the caller says which file it was.
std::expected<std::optional<std::string>, std::string> readRegularFile(const std::filesystem::path& file,
                                                                       std::size_t limit);

} // namespace platform
