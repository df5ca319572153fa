// A private configuration directory for a test, readable by the unprivileged user some cases
// run as; the settings file lives in it as it would under $XDG_CONFIG_HOME. A private runtime
// directory beside it keeps the programs' temporary port mappings apart from any other run's.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
        char runtimePattern[] = "/tmp/korvane-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(runtimePattern), nullptr);
        runtime = runtimePattern;
        // Programs some cases run as nobody look here too.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(runtimePattern, 65534, 65534), 0);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        std::filesystem::remove_all(runtime, ignored);
    }
    // What a program run in the test needs in its environment.
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"XDG_CONFIG_HOME", home.string()}, {"XDG_RUNTIME_DIR", runtime.string()}};
    }
    std::filesystem::path file() const { return home / "Brevon" / "Qel.conf"; }
    void writeSettings(const std::string& text) {
        namespace fs = std::filesystem;
        std::ofstream(file(), std::ios::binary) << text;
        fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }

    std::filesystem::path home;
    std::filesystem::path runtime;
};

} // namespace testing_tools
