// Temporary port mappings: they count while the process that made them lives and come before
// the settings file; a dead owner's entry counts as absent and is cleared by the next mapping;
// a store that another user could have prepared is not used.
#include "platform/linux/serial_devices.h"
#include "platform/linux/temporary_ports.h"

#include "child_process.h"
#include "pty_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testing_platform::SettingsDir;
using testing_platform::writeBytes;

class TemporaryPorts : public SettingsDir {
protected:
    fs::path store() const { return platform::temporaryPortDirectory(); }
    static std::string opens(unsigned port) {
        const auto device = platform::resolvePort(port);
        return device ? device->path : "error: " + device.error();
    }
};

// A mapping made by another process, which then waits to be killed.
class MappingProcess {
public:
    MappingProcess(unsigned port, const std::string& device) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        child.emplace([&] {
            auto mapping = platform::TemporaryPortMapping::create(port, device);
            if (!mapping) return 1;
            [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
            ::pause();
            return 0;
        });
        ::close(ready[1]);
        char byte;
        made = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    void kill() { child.reset(); }
    bool made = false;
    std::optional<testing_platform::Child> child;
};

TEST_F(TemporaryPorts, AMappingCountsWhileItsOwnerLivesAndComesFirst) {
    writeSettings("[Ports]\nCOM3=/dev/ttyUSB0\n");
    MappingProcess owner(3, "/dev/pts/77");
    ASSERT_TRUE(owner.made);
    const auto live = platform::liveTemporaryPort(3);
    ASSERT_TRUE(live.has_value()) << live.error();
    ASSERT_TRUE(live->has_value());
    EXPECT_EQ((*live)->device, "/dev/pts/77");
    EXPECT_GT((*live)->owner, 0);
    EXPECT_NE((*live)->owner, ::getpid());
    EXPECT_EQ(opens(3), "/dev/pts/77");
    EXPECT_EQ(opens(4), "/dev/ttyS3");

    // While it lives nobody else maps the port, not even this process.
    const auto second = platform::TemporaryPortMapping::create(3, "/dev/pts/78");
    ASSERT_FALSE(second.has_value());
    EXPECT_NE(second.error().find("already mapped to /dev/pts/77 by process " + std::to_string((*live)->owner)),
              std::string::npos)
        << second.error();

    owner.kill(); // SIGKILL: nothing of the owner runs any more
    EXPECT_EQ(platform::liveTemporaryPort(3), std::nullopt);
    EXPECT_EQ(opens(3), "/dev/ttyUSB0");
    EXPECT_TRUE(fs::exists(store() / "COM3")) << "the dead owner's entry is left, but counts for nothing";

    // The next mapping clears it, and its own entry goes when it ends.
    auto next = platform::TemporaryPortMapping::create(3, "/dev/pts/78");
    ASSERT_TRUE(next.has_value()) << next.error();
    EXPECT_EQ(opens(3), "/dev/pts/78");
    ASSERT_TRUE((*next)->end().has_value());
    EXPECT_EQ(opens(3), "/dev/ttyUSB0");
    EXPECT_TRUE(fs::is_empty(store()));
}

TEST_F(TemporaryPorts, WhatDeadOwnersLeftIsClearedByTheNextMapping) {
    // A half-made entry and an entry, neither locked: their processes died on the way.
    MappingProcess other(5, "/dev/pts/80");
    ASSERT_TRUE(other.made);
    other.kill();
    writeBytes(store() / ".COM6.4000000.0.tmp", "device=/dev/pts/81\npid=4000000\n");
    writeBytes(store() / "COM7", "device=/dev/pts/82\npid=4000000\n");
    writeBytes(store() / "notes", "kept\n");
    auto mapping = platform::TemporaryPortMapping::create(3, "/dev/pts/78");
    ASSERT_TRUE(mapping.has_value()) << mapping.error();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(store())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"COM3", "notes"}));
}

TEST_F(TemporaryPorts, ListsTheLiveMappingsByPort) {
    MappingProcess a(12, "/dev/pts/90"), b(2, "/dev/pts/91"), gone(7, "/dev/pts/92");
    ASSERT_TRUE(a.made && b.made && gone.made);
    gone.kill();
    const auto live = platform::liveTemporaryPorts();
    ASSERT_TRUE(live.has_value()) << live.error();
    ASSERT_EQ(live->size(), 2u);
    EXPECT_EQ((*live)[0].port, 2u);
    EXPECT_EQ((*live)[0].device, "/dev/pts/91");
    EXPECT_EQ((*live)[1].port, 12u);
}

struct StoreCase {
    const char* name;
    std::function<void(const fs::path& store)> prepare;
    const char* says;
    bool portFallsBack; // COM3 then opens the settings file's entry; else the port fails
    bool needsRoot = false;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class UntrustedStore : public TemporaryPorts, public ::testing::WithParamInterface<StoreCase> {};

// Whoever could write the store could send the console's frames to a device of their choice, so
// an untrusted store is neither read nor written: it holds no mapping of this user's, and the
// port opens what the settings file says. An entry in the user's own store that cannot be
// trusted makes the port fail instead.
TEST_P(UntrustedStore, IsNotUsed) {
    const auto& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to give the store to another user";
    writeSettings("[Ports]\nCOM3=/dev/ttyUSB0\n");
    c.prepare(store());
    const auto mapping = platform::TemporaryPortMapping::create(3, "/dev/pts/78");
    ASSERT_FALSE(mapping.has_value());
    EXPECT_NE(mapping.error().find(c.says), std::string::npos) << mapping.error();
    const auto device = platform::resolvePort(3);
    if (c.portFallsBack) {
        EXPECT_EQ(opens(3), "/dev/ttyUSB0");
    } else {
        ASSERT_FALSE(device.has_value()) << device->path;
        EXPECT_NE(device.error().find(c.says), std::string::npos) << device.error();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedStore,
    ::testing::Values(StoreCase{"store_is_a_link",
                                [](const fs::path& store) {
                                    fs::create_directory(store.string() + "-elsewhere");
                                    fs::permissions(store.string() + "-elsewhere", fs::perms::owner_all);
                                    fs::create_directory_symlink(store.string() + "-elsewhere", store);
                                },
                                "is a link or not a directory", true},
                      StoreCase{"store_writable_by_the_group",
                                [](const fs::path& store) {
                                    fs::create_directory(store);
                                    fs::permissions(store, fs::perms::owner_all | fs::perms::group_all);
                                },
                                "can be written by other users", true},
                      StoreCase{"store_of_another_user",
                                [](const fs::path& store) {
                                    fs::create_directory(store);
                                    fs::permissions(store, fs::perms::owner_all);
                                    ASSERT_EQ(::chown(store.c_str(), 65534, 65534), 0);
                                },
                                "belongs to user id 65534", true, true},
                      StoreCase{"entry_is_a_link",
                                [](const fs::path& store) {
                                    fs::create_directory(store);
                                    fs::permissions(store, fs::perms::owner_all);
                                    writeBytes(store / "target", "device=/dev/pts/1\npid=1\n");
                                    fs::create_symlink(store / "target", store / "COM3");
                                },
                                "is a link", false}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST_F(TemporaryPorts, ARelativeRuntimeDirectoryIsNotUsed) {
    const auto fallback = "/tmp/korvane-timer-" + std::to_string(::geteuid());
    ::setenv("XDG_RUNTIME_DIR", "run", 1);
    EXPECT_EQ(platform::temporaryPortDirectory(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::temporaryPortDirectory(), fallback);
}

} // namespace
