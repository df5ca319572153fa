/*
 * Reads and edits INI-style settings text held in memory. The text is split into lines that keep
 * their byte offsets and line ends, and each line is classified as a section header, an entry or
 * nothing. Lookups and edits walk those lines for a section and key, both matched without regard
 * to ASCII case. Edits splice bytes into a copy of the text, so every byte they do not touch is
 * kept. A section may appear several times: reads and removals look through every occurrence,
 * while a new key goes into the first.
 */
#include "settings_text.h"

#include "ascii_case.h"

#include <vector>

namespace platform {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the text: where it starts, its content without the line end, and the line end.
struct Line {
    std::size_t start = 0;
    std::string_view content;
    std::string_view end; // "\n", "\r\n" or empty for a last line without one
    // Content and end are views into the text, so this sum gives the offset of the following line,
    // even for a first line whose start skips the byte order mark.
    std::size_t next() const { return start + content.size() + end.size(); }
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    // For example, "a\r\nb" gives {0, "a", "\r\n"} and {3, "b", ""}. A lone '\r' stays in the
    // content, and empty text gives no lines.
    while (pos < text.size()) {
        const auto eol = text.find('\n', pos);
        Line line;
        line.start = pos;
        if (eol == std::string_view::npos) {
            line.content = text.substr(pos);
        } else {
            // The eol > pos test keeps an empty line from looking at the byte before it.
            const bool crlf = eol > pos && text[eol - 1] == '\r';
            line.content = text.substr(pos, eol - pos - (crlf ? 1 : 0));
            line.end = text.substr(eol - (crlf ? 1 : 0), crlf ? 2 : 1);
        }
        // The byte order mark belongs to no line's meaning.
        if (pos == 0 && line.content.starts_with(byteOrderMark)) {
            // Moving start past the mark keeps it out of every splice, so edits copy it through
            // unchanged.
            line.start += byteOrderMark.size();
            line.content.remove_prefix(byteOrderMark.size());
        }
        lines.push_back(line);
        pos = line.next();
    }
    return lines;
}

// A badSection is a '[' line without a closing ']'. It still ends the section before it, so the
// entries below it belong to no section.
enum class Kind { nothing, section, badSection, entry };

struct Parsed {
    Kind kind = Kind::nothing;
    std::string_view name;  // section or key
    std::string_view value; // entry value, trimmed; points into the line
};

// Blank lines, comments starting with ';' or '#', lines without '=', and lines with an empty key
// all parse as nothing. The key ends at the first '=', so a value may itself hold '='.
Parsed parse(std::string_view content) {
    const auto line = trim(content);
    if (line.empty() || line.front() == ';' || line.front() == '#') return {};
    if (line.front() == '[') {
        if (line.size() < 2 || line.back() != ']') return {Kind::badSection, {}, {}};
        return {Kind::section, trim(line.substr(1, line.size() - 2)), {}};
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    const auto key = trim(line.substr(0, eq));
    if (key.empty()) return {};
    return {Kind::entry, key, trim(line.substr(eq + 1))};
}

// Calls `visit(line, parsed)` for each entry in any `[section]`, in order, until it returns false.
template <typename Visit>
void forEachSectionEntry(const std::vector<Line>& lines, std::string_view section, Visit visit) {
    bool inSection = false;
    for (const auto& line : lines) {
        const auto p = parse(line.content);
        // Every header decides inSection anew, so one section's entries may be spread over several
        // occurrences of its header.
        if (p.kind == Kind::section || p.kind == Kind::badSection)
            inSection = p.kind == Kind::section && equalsIgnoringAsciiCase(p.name, section);
        else if (p.kind == Kind::entry && inSection && !visit(line, p))
            return;
    }
}

// The same for each entry of `key` only.
template <typename Visit>
void forEachEntry(const std::vector<Line>& lines, std::string_view section, std::string_view key, Visit visit) {
    forEachSectionEntry(lines, section, [&](const Line& line, const Parsed& p) {
        return !equalsIgnoringAsciiCase(p.name, key) || visit(line, p);
    });
}

// Tab counts as a control byte here, so names and values written by withSetting cannot hold one.
bool hasControlByte(std::string_view s) {
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

std::optional<std::string> nameProblem(std::string_view what, std::string_view name, std::string_view forbidden) {
    if (name.empty()) return std::string(what) + " is empty";
    if (hasControlByte(name)) return std::string(what) + " holds a control character";
    if (isBlank(name.front()) || isBlank(name.back())) return std::string(what) + " starts or ends with a blank";
    if (name.find_first_of(forbidden) != std::string_view::npos)
        return std::string(what) + " \"" + std::string(name) + "\" holds one of " + std::string(forbidden);
    return std::nullopt;
}

// New lines get the first line end found in the text, so a CRLF file stays CRLF; text without any
// line end gets "\n".
std::string_view lineEndOf(const std::vector<Line>& lines) {
    for (const auto& line : lines)
        if (!line.end.empty()) return line.end;
    return "\n";
}

} // namespace

// The size is checked first. After that, tab, LF, and a CR directly before an LF are the only
// control bytes allowed; a lone CR is refused.
std::optional<std::string> settingsTextProblem(std::string_view bytes) {
    if (bytes.size() > settingsSizeLimit) return "larger than " + std::to_string(settingsSizeLimit) + " bytes";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) continue;
        if (c == 0) return "not text: a NUL byte at offset " + std::to_string(i);
        if (c < 0x20 || c == 0x7F)
            return "not text: control byte " + std::to_string(c) + " at offset " + std::to_string(i);
    }
    return std::nullopt;
}

SettingsLoad settingsFromBytes(std::string_view bytes) {
    if (auto problem = settingsTextProblem(bytes)) return std::unexpected(std::move(*problem));
    return std::string(bytes);
}

std::optional<std::string> findSetting(std::string_view iniText, std::string_view section, std::string_view key) {
    std::optional<std::string> found;
    // Stops at the first entry of the key in file order, looking across every occurrence of the
    // section.
    forEachEntry(splitLines(iniText), section, key, [&](const Line&, const Parsed& p) {
        found = std::string(p.value);
        return false;
    });
    return found;
}

std::vector<std::string> settingKeys(std::string_view iniText, std::string_view section) {
    std::vector<std::string> keys;
    forEachSectionEntry(splitLines(iniText), section, [&](const Line&, const Parsed& p) {
        keys.emplace_back(p.name);
        return true;
    });
    return keys;
}

std::expected<std::string, std::string> withSetting(std::string_view iniText, std::string_view section,
                                                    std::string_view key, std::string_view value) {
    // These checks refuse anything that would not read back as given: brackets in a section name,
    // '=', '[', ';' or '#' in a key, control bytes, and leading or trailing blanks that trim would
    // drop.
    if (auto problem = nameProblem("section name", section, "[]")) return std::unexpected(*problem);
    if (auto problem = nameProblem("key", key, "=[;#")) return std::unexpected(*problem);
    if (hasControlByte(value)) return std::unexpected("the value holds a control character");
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back())))
        return std::unexpected("the value starts or ends with a blank, which reading would drop");

    const auto lines = splitLines(iniText);
    std::optional<Line> entry;
    forEachEntry(lines, section, key, [&](const Line& line, const Parsed&) {
        entry = line;
        return false;
    });
    std::string out(iniText);
    if (entry) {
        // Only the value's bytes change; a value of nothing is replaced right after '=' and its blanks.
        const auto afterEq = entry->content.find('=') + 1;
        auto rest = entry->content.substr(afterEq);
        std::size_t at = entry->start + afterEq;
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1), ++at;
        // For example, in "k = old  " afterEq is 3 and one blank is skipped, so at is start + 4
        // and only the three bytes of "old" are replaced; the blanks around the value stay.
        out.replace(at, trim(rest).size(), value);
        return out;
    }

    const auto eol = lineEndOf(lines);
    const std::string newEntry = std::string(key) + "=" + std::string(value);
    // After the last entry of the section's first occurrence, or right after its header.
    std::optional<Line> anchor;
    bool inSection = false, seen = false;
    // The scan stops at the first header after the first matching occurrence. The anchor is that
    // occurrence's last entry, or its header when it has none, so comments or blank lines after
    // that entry end up below the new one.
    for (const auto& line : lines) {
        const auto p = parse(line.content);
        if (p.kind == Kind::section || p.kind == Kind::badSection) {
            if (seen) break;
            inSection = p.kind == Kind::section && equalsIgnoringAsciiCase(p.name, section);
            if (inSection) seen = true, anchor = line;
        } else if (inSection && p.kind == Kind::entry) {
            anchor = line;
        }
    }
    if (anchor) {
        std::string insert = newEntry + std::string(eol);
        std::size_t at = anchor->next();
        // When the anchor is a last line with no line end, the new entry gets a line end before it
        // and none after, so the file still has no final line end.
        if (anchor->end.empty()) insert = std::string(eol) + newEntry; // the file's last line had no end
        out.insert(at, insert);
        return out;
    }
    // When the section is missing, the text is first ended with a line end if it lacks one, and a
    // blank line is added after non-blank text. For example, "a=1" becomes "a=1\n\n[S]\nk=v\n",
    // and empty text becomes "[S]\nk=v\n".
    std::string tail;
    if (!out.empty() && out.back() != '\n') tail += eol;
    if (!lines.empty() && !trim(lines.back().content).empty()) tail += eol;
    tail += "[" + std::string(section) + "]" + std::string(eol) + newEntry + std::string(eol);
    return out + tail;
}

std::string withoutSetting(std::string_view iniText, std::string_view section, std::string_view key) {
    // Collects every entry of the key in every occurrence of the section, in increasing offset
    // order, which the copy loop below depends on.
    std::vector<Line> doomed;
    forEachEntry(splitLines(iniText), section, key, [&](const Line& line, const Parsed&) {
        doomed.push_back(line);
        return true;
    });
    std::string out;
    std::size_t kept = 0;
    for (const auto& line : doomed) {
        // Copies the bytes between the removed lines, each removed line taking its line end with
        // it. When nothing matches, the text comes back unchanged.
        out.append(iniText.substr(kept, line.start - kept));
        kept = line.next();
    }
    out.append(iniText.substr(kept));
    return out;
}

} // namespace platform
