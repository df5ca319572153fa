// A private configuration directory for a test, readable by the unprivileged user some cases
// run as; the settings file lives in it as it would under $XDG_CONFIG_HOME.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_tools {

class ConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/korvane-config-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        const auto open = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(home, open);
        fs::create_directories(home / "Brevon");
        fs::permissions(home / "Brevon", open);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::filesystem::path file() const { return home / "Brevon" / "Qel.conf"; }
    void writeSettings(const std::string& text) {
        namespace fs = std::filesystem;
        std::ofstream(file(), std::ios::binary) << text;
        fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }

    std::filesystem::path home;
};

} // namespace testing_tools
