// The settings file's text: which bytes are acceptable, how an entry is found, and how one entry
// is changed while every other byte stays as it was. Pure text work; the file lives in
// linux/settings_file.h (reading) and linux/settings_editor.h (writing).
//
// Rules: lines end in LF or CRLF; a UTF-8 byte order mark at the start is skipped; a line whose
// first non-blank character is ';' or '#' is a comment; `[name]` opens a section; `key = value`
// is an entry, key and value trimmed of blanks. Section and key names compare without ASCII case.
// A value is taken whole: a ';' after it is part of it, not a comment. The first entry of a key
// in a section wins, also across repeated sections. Any other line is kept but means nothing.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Larger files are refused rather than read: a settings file is a few hundred bytes.
inline constexpr std::size_t settingsSizeLimit = 1u << 20;

// What reading the settings file gave: its text, nothing when there is no file, or why the file
// cannot be used.
using SettingsLoad = std::expected<std::optional<std::string>, std::string>;

// Nothing when `bytes` can be a settings file; otherwise why not, naming the offset: larger than
// settingsSizeLimit, a NUL or another control byte besides tab, CR before LF and LF.
std::optional<std::string> settingsTextProblem(std::string_view bytes);

// `bytes` as a settings load: the text, or the problem.
SettingsLoad settingsFromBytes(std::string_view bytes);

// The value of `key` in `[section]`, or nothing when the section or the key is absent.
std::optional<std::string> findSetting(std::string_view iniText, std::string_view section, std::string_view key);

// The key of every entry in `[section]`, in order, also across repeated sections.
std::vector<std::string> settingKeys(std::string_view iniText, std::string_view section);

// `iniText` with the first `key` of `[section]` set to `value` (the key's spelling, the blanks
// around '=' and the line end kept), or a new line `key=value` after the section's last entry,
// or a new section at the end. An error when a name or the value cannot be written as such.
std::expected<std::string, std::string> withSetting(std::string_view iniText, std::string_view section,
                                                    std::string_view key, std::string_view value);

// `iniText` without any entry of `key` in `[section]` (a later one would take over otherwise).
std::string withoutSetting(std::string_view iniText, std::string_view section, std::string_view key);

} // namespace platform
