#include "port_mapping.h"

#include <signal.h>

#include <atomic>
#include <iterator>

namespace scoreboard_sim {
namespace {

// Signals that end the process by default while it holds a mapping; SIGPIPE comes when its
// output goes into a pipe whose reader has gone (`| head`).
constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction previousActions[std::size(endSignals)];
std::atomic<const platform::TemporaryPortMapping*> activeMapping{nullptr};

extern "C" void onEndSignal(int signal) {
    if (const auto* mapping = activeMapping.load()) mapping->removeEntryForSignal();
    // The action is back to the default (SA_RESETHAND): the signal ends the process as it would
    // have, once this handler returns.
    ::raise(signal);
}

} // namespace

PortMapping::PortMapping(std::unique_ptr<platform::TemporaryPortMapping> mapping) : mapping_(std::move(mapping)) {}

std::expected<std::unique_ptr<PortMapping>, std::string> PortMapping::create(unsigned port, const std::string& device) {
    if (activeMapping.load()) return std::unexpected(std::string("one mapping per process"));
    auto made = platform::TemporaryPortMapping::create(port, device);
    if (!made) return std::unexpected(made.error());
    std::unique_ptr<PortMapping> mapping(new PortMapping(std::move(*made)));
    activeMapping = mapping->mapping_.get();
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(endSignals); ++i) {
        ::sigaction(endSignals[i], nullptr, &previousActions[i]);
        // A signal the caller chose to ignore stays ignored.
        if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(endSignals[i], &action, nullptr);
    }
    return mapping;
}

void PortMapping::restoreSignals() {
    if (activeMapping.load() != mapping_.get()) return;
    for (std::size_t i = 0; i < std::size(endSignals); ++i) ::sigaction(endSignals[i], &previousActions[i], nullptr);
    activeMapping = nullptr;
}

std::expected<void, std::string> PortMapping::end() {
    restoreSignals();
    return mapping_->end();
}

PortMapping::~PortMapping() { (void)end(); }

} // namespace scoreboard_sim
