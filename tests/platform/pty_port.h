// Test fixtures: a private settings store, and a pseudo-terminal whose slave is mapped as COM3.
#pragma once

#include "platform/linux/pseudo_terminal.h"
#include "platform/linux/serial_functions.h"
#include "support/private_settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testing_platform {

// Writes `bytes` to `file` as they are, for files a case prepares beside the settings file.
inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A private settings store for each test (XDG_CONFIG_HOME is put back afterwards); `file` is its
// settings file and `writeSettings` fills it.
class SettingsDir : public ::testing::Test {
protected:
    void SetUp() override {
        settings.emplace();
        dir = settings->configHome();
    }
    void TearDown() override { settings.reset(); }
    std::filesystem::path file() const { return settings->file(); }
    void writeSettings(const std::string& text) { settings->write(text); }
    std::optional<testing_support::PrivateSettings> settings;
    std::filesystem::path dir;
};

// A pty whose slave stands for COM3. Handles opened through openPort are closed afterwards.
class PtyPort : public SettingsDir {
protected:
    void SetUp() override {
        SettingsDir::SetUp();
        auto opened = platform::PseudoTerminal::open();
        ASSERT_TRUE(opened) << opened.error();
        pty.emplace(std::move(*opened));
        master = pty->master();
        slave = pty->slave();
        slavePath = pty->slavePath();
        writeSettings("[Ports]\nCOM3=" + slavePath + "\n");
    }
    void TearDown() override {
        for (const auto h : opened) platform::CloseHandle(h);
        pty.reset();
        SettingsDir::TearDown();
    }

    std::int32_t openPort(const char* path = "//./COM3") {
        const auto h = platform::CreateFileA(path, 0xC0000000u, 0, nullptr, 3, 0, 0);
        if (h > 0) opened.push_back(h);
        return h;
    }
    void closeMaster() {
        if (pty) pty->closeMaster();
        master = -1;
    }
    void writeMaster(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads from the master until `count` bytes came or two seconds passed.
    std::vector<unsigned char> readMaster(std::size_t count) {
        std::vector<unsigned char> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            unsigned char buf[4096];
            const auto n = ::read(master, buf, std::min(sizeof buf, count - got.size()));
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    // Waits until the slave's input queue holds `count` bytes; false after two seconds.
    bool waitForInput(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int queued = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::ioctl(slave, FIONREAD, &queued) == 0 && queued >= count) return true;
            ::usleep(1000);
        }
        return false;
    }

    std::optional<platform::PseudoTerminal> pty;
    int master = -1; // pty's ends, for brevity
    int slave = -1;
    std::string slavePath;
    std::vector<std::int32_t> opened;
};

// The same pty with COM3 already open as `handle`.
class OpenPtyPort : public PtyPort {
protected:
    void SetUp() override {
        PtyPort::SetUp();
        if (HasFatalFailure()) return;
        handle = openPort();
        ASSERT_GE(handle, 1) << "error " << platform::lastError();
    }
    std::int32_t handle = -1;
};

inline std::vector<unsigned char> allByteValues() {
    std::vector<unsigned char> v(256);
    for (int i = 0; i < 256; ++i) v[i] = static_cast<unsigned char>(i);
    return v;
}

using Millis = std::chrono::duration<double, std::milli>;

} // namespace testing_platform
