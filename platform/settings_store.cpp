/*
 * Reads one setting; a store error is printed to standard error and read as no value.
 */
#include "platform/settings_store.h"

#include <cstdio>

namespace platform {

std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    auto value = lookupSetting(section, key);
    if (value) return *value;
    std::fprintf(stderr, "%s\n", value.error().c_str());
    return std::nullopt;
}

} // namespace platform
