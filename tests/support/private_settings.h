// A settings store of the test's own: XDG_CONFIG_HOME points at a fresh directory while this
// lives, and XDG_RUNTIME_DIR at another (where temporary port mappings live, so that no
// simulator running beside the test changes what a port opens); both are put back as they were
// (set or unset) afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class PrivateSettings {
public:
    PrivateSettings();
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    const std::filesystem::path& configHome() const { return configHome_; }
    const std::filesystem::path& runtimeDir() const { return runtimeDir_; }
    std::filesystem::path file() const { return configHome_ / "Brevon" / "Qel.conf"; }
    // Replaces the settings file with `text`.
    void write(const std::string& text) const;

private:
    std::filesystem::path configHome_;
    std::filesystem::path runtimeDir_;
    std::optional<std::string> previous_;
    std::optional<std::string> previousRuntime_;
};

} // namespace testing_support
