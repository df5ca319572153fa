// A settings store of the test's own: XDG_CONFIG_HOME points at a fresh directory while this
// lives, and is put back as it was (set or unset) afterwards.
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
    std::filesystem::path file() const { return configHome_ / "Brevon" / "Qel.conf"; }
    // Replaces the settings file with `text`.
    void write(const std::string& text) const;

private:
    std::filesystem::path configHome_;
    std::optional<std::string> previous_;
};

} // namespace testing_support
