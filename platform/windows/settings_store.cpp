// The per-user settings store on Windows: the registry. Section S is the key
// HKEY_CURRENT_USER\Software\Brevon\Qel\S and each setting one of its string values. Only
// lookupSetting and readSetting are there: files and their paths are the Linux store's.
#include "platform/settings_store.h"

#include <cstdio>
#include <windows.h>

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

} // namespace

std::expected<std::optional<std::string>, std::string> lookupSetting(std::string_view section, std::string_view key) {
    HKEY handle = nullptr;
    const std::string path = storeKey + std::string(section);
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &handle);
    if (opened == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (opened != ERROR_SUCCESS) return std::unexpected(keyName(section) + ": cannot be opened for reading");
    auto value = readValue(handle, section, std::string(key));
    RegCloseKey(handle);
    return value;
}

std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    auto value = lookupSetting(section, key);
    if (value) return *value;
    std::fprintf(stderr, "%s\n", value.error().c_str());
    return std::nullopt;
}

} // namespace platform
