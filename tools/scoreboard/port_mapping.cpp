#include "port_mapping.h"

#include "platform/settings_editor.h"
#include "platform/settings_text.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

namespace scoreboard_sim {
namespace {

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signalPipeWrite = -1;

extern "C" void onEndSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto ignored = ::write(signalPipeWrite, &byte, 1);
    errno = saved;
}

} // namespace

// A thread that restores the mapping when an end signal arrives, then lets the signal end the
// process as it would have. The handler only writes to a pipe: file work is not signal-safe.
struct PortMapping::Watcher {
    int readEnd = -1;
    int writeEnd = -1;
    struct sigaction previous[std::size(endSignals)] = {};
    std::thread thread;
    std::mutex mutex;
    bool restored = false;
};

PortMapping::PortMapping(std::filesystem::path file, std::string key, std::string device)
    : file_(std::move(file)), key_(std::move(key)), device_(std::move(device)), watcher_(std::make_unique<Watcher>()) {}

std::expected<std::unique_ptr<PortMapping>, std::string> PortMapping::create(const std::filesystem::path& file,
                                                                             unsigned port, std::string device) {
    std::unique_ptr<PortMapping> mapping(new PortMapping(file, "COM" + std::to_string(port), std::move(device)));
    auto& m = *mapping;
    const auto done = platform::editSettingsFile(
        file, [&](const std::optional<std::string>& current) -> platform::SettingsEditResult {
            m.originalText_ = current;
            m.previous_ = current ? platform::findSetting(*current, "Ports", m.key_) : std::nullopt;
            auto mapped = platform::withSetting(current.value_or(""), "Ports", m.key_, m.device_);
            if (!mapped) return std::unexpected(mapped.error());
            m.mappedText_ = *mapped;
            return std::optional<std::string>(std::move(*mapped));
        });
    if (!done) return std::unexpected(done.error());
    m.watchSignals();
    return mapping;
}

void PortMapping::watchSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("korvane-scoreboard: the mapping will not be undone on a signal");
        return;
    }
    watcher_->readEnd = ends[0];
    watcher_->writeEnd = signalPipeWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(endSignals); ++i) ::sigaction(endSignals[i], &action, &watcher_->previous[i]);
    watcher_->thread = std::thread([this] {
        char signal = 0;
        ssize_t n;
        while ((n = ::read(watcher_->readEnd, &signal, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1 || signal == 0) return; // the mapping ends normally
        restore();
        ::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
    });
}

void PortMapping::restore() {
    const std::lock_guard lock(watcher_->mutex);
    if (watcher_->restored) return;
    watcher_->restored = true;
    bool someoneElse = false;
    const auto done = platform::editSettingsFile(
        file_, [&](const std::optional<std::string>& current) -> platform::SettingsEditResult {
            // Untouched since the mapping: exactly the old bytes, or no file, come back.
            if (current && *current == mappedText_) return originalText_;
            if (!current || platform::findSetting(*current, "Ports", key_) != device_) {
                someoneElse = true;
                return current;
            }
            if (!previous_) return std::optional<std::string>(platform::withoutSetting(*current, "Ports", key_));
            auto back = platform::withSetting(*current, "Ports", key_, *previous_);
            if (!back) return std::unexpected(back.error());
            return std::optional<std::string>(std::move(*back));
        });
    if (!done)
        std::fprintf(stderr, "korvane-scoreboard: %s\n", done.error().c_str());
    else if (someoneElse)
        std::fprintf(stderr, "korvane-scoreboard: %s was changed by someone else meanwhile; left as it is\n",
                     key_.c_str());
}

PortMapping::~PortMapping() {
    restore();
    if (watcher_->readEnd < 0) return;
    for (std::size_t i = 0; i < std::size(endSignals); ++i) ::sigaction(endSignals[i], &watcher_->previous[i], nullptr);
    if (watcher_->thread.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const auto ignored = ::write(watcher_->writeEnd, &stop, 1);
        watcher_->thread.join();
    }
    signalPipeWrite = -1;
    ::close(watcher_->readEnd);
    ::close(watcher_->writeEnd);
}

} // namespace scoreboard_sim
