// The per-user settings store on Windows: the registry. Section S is the key
// HKEY_CURRENT_USER\Software\Brevon\Qel\S and each setting one of its string values.
#include "platform/settings_store.h"

#include <windows.h>

#include "utf16_text.h"

namespace platform {
namespace {

constexpr const char* storeKey = "Software\\Brevon\\Qel\\";

std::string keyName(std::string_view section) { return "HKEY_CURRENT_USER\\" + (storeKey + std::string(section)); }

// A value of any length; changed between the size and the read, it is read again.
std::expected<std::optional<std::string>, std::string> readValue(HKEY key, std::string_view section,
                                                                 const std::string& name) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        const LONG sized = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (sized == ERROR_FILE_NOT_FOUND) return std::nullopt;
        if (sized != ERROR_SUCCESS) break;
        if (type != REG_SZ) return std::unexpected(keyName(section) + ": value " + name + " is not a string (REG_SZ)");
        std::string text(size + 1, '\0');
        DWORD got = size;
        const LONG read =
            RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got);
        if (read == ERROR_MORE_DATA) continue;
        if (read != ERROR_SUCCESS || type != REG_SZ) break;
        text.resize(text.find('\0')); // the stored terminator, or the one added above
        return text;
    }
    return std::unexpected(keyName(section) + ": value " + name + " cannot be read");
}

// The section's key for reading: null when it does not exist.
std::expected<HKEY, std::string> openSection(std::string_view section) {
    HKEY handle = nullptr;
    const std::string path = storeKey + std::string(section);
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &handle);
    if (opened == ERROR_FILE_NOT_FOUND) return nullptr;
    if (opened != ERROR_SUCCESS) return std::unexpected(keyName(section) + ": cannot be opened for reading");
    return handle;
}

} // namespace

std::expected<std::optional<std::string>, std::string> lookupSetting(std::string_view section, std::string_view key) {
    const auto opened = openSection(section);
    if (!opened) return std::unexpected(opened.error());
    HKEY handle = *opened;
    if (!handle) return std::nullopt;
    auto value = readValue(handle, section, std::string(key));
    RegCloseKey(handle);
    return value;
}

// Value names are read wide, so a name in any script arrives as UTF-8 and not as the system's
// code page's guess.
std::expected<std::vector<std::string>, std::string> settingNames(std::string_view section) {
    const auto opened = openSection(section);
    if (!opened) return std::unexpected(opened.error());
    HKEY handle = *opened;
    if (!handle) return std::vector<std::string>{};
    std::vector<std::string> names;
    LONG status = ERROR_SUCCESS;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384]; // the longest value name the registry allows, and its terminator
        DWORD length = sizeof name / sizeof name[0];
        status = RegEnumValueW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        if (length == 0) continue; // the key's default value has no name to match an action
        names.push_back(windows::utf8FromWide({name, length}));
    }
    RegCloseKey(handle);
    if (status != ERROR_NO_MORE_ITEMS) return std::unexpected(keyName(section) + ": its values cannot be listed");
    return names;
}

} // namespace platform
