#include "private_settings.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

PrivateSettings::PrivateSettings() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    configHome_ = pattern;
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

PrivateSettings::~PrivateSettings() {
    if (previous_)
        ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(configHome_, ignored);
}

void PrivateSettings::write(const std::string& text) const {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
}

} // namespace testing_support
