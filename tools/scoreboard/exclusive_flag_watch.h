// The simulator keeps its pseudo-terminal's slave open so that the line stays up between two
// runs of the console. The terminal's exclusive flag (TIOCEXCL), which the console sets while it
// sends, would then outlive a console that died without clearing it: the port would stay "busy"
// for every user but root. This watch clears the flag each time another program closes the
// line, so a killed console leaves the port free.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <thread>

namespace scoreboard_sim {

class ExclusiveFlagWatch {
public:
    // Watches `path`, the slave's name; `slave` is this program's own descriptor for it.
    static std::expected<std::unique_ptr<ExclusiveFlagWatch>, std::string> start(const std::string& path, int slave);
    ~ExclusiveFlagWatch();
    ExclusiveFlagWatch(const ExclusiveFlagWatch&) = delete;
    ExclusiveFlagWatch& operator=(const ExclusiveFlagWatch&) = delete;

private:
    ExclusiveFlagWatch(int events, int stop, int slave);
    void run() const;
    int events_;
    int stop_;
    int slave_;
    std::thread thread_;
};

} // namespace scoreboard_sim
