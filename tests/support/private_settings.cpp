/*
 * Gives a test private XDG_CONFIG_HOME and XDG_RUNTIME_DIR directories. The constructor records
 * the old values, makes two fresh temporary directories and points both variables at them; the
 * destructor restores each variable and deletes both trees.
 */
#include "private_settings.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

// mkdtemp replaces the trailing XXXXXX in place, which is why the path is built into a writable
// string first; failure throws.
std::filesystem::path freshDirectory(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A variable that was unset before is unset again rather than left set to an empty string.
void putBack(const char* variable, const std::optional<std::string>& value) {
    if (value)
        ::setenv(variable, value->c_str(), 1);
    else
        ::unsetenv(variable);
}

} // namespace

PrivateSettings::PrivateSettings() {
    // The old values are read before any setenv, so the destructor can restore them.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previousRuntime_ = old;
    configHome_ = freshDirectory("korvane-settings-XXXXXX");
    runtimeDir_ = freshDirectory("korvane-runtime-XXXXXX");
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
}

PrivateSettings::~PrivateSettings() {
    putBack("XDG_CONFIG_HOME", previous_);
    putBack("XDG_RUNTIME_DIR", previousRuntime_);
    // The error_code overloads keep remove_all from throwing inside the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(configHome_, ignored);
    std::filesystem::remove_all(runtimeDir_, ignored);
}

// The Brevon folder under the fresh config home does not exist until the first write creates it,
// and trunc drops any earlier contents.
void PrivateSettings::write(const std::string& text) const {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
}

} // namespace testing_support
