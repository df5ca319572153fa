#include "settings_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

std::optional<std::filesystem::path> settingsFile() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return base / "Brevon" / "Qel.conf";
}

std::optional<std::string> findSetting(std::string_view iniText, std::string_view section, std::string_view key) {
    bool inSection = false;
    while (!iniText.empty()) {
        const auto eol = iniText.find('\n');
        const auto line = trim(iniText.substr(0, eol));
        iniText = eol == std::string_view::npos ? std::string_view() : iniText.substr(eol + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            inSection = line.back() == ']' && trim(line.substr(1, line.size() - 2)) == section;
            continue;
        }
        const auto eq = line.find('=');
        if (inSection && eq != std::string_view::npos && trim(line.substr(0, eq)) == key)
            return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    const auto file = settingsFile();
    if (!file) return std::nullopt;
    std::ifstream in(*file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return findSetting(text.str(), section, key);
}

} // namespace platform
