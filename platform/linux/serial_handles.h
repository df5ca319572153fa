// The open ports, by the handle numbers the program holds.
#pragma once

#include "platform/comm_structures.h"

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// One open port. Calls in flight keep it alive after CloseHandle has dropped it from the table,
// so the descriptor is never reused under them; `wakeFd` tells them it was closed. The device's
// own line settings from before the open are put back when the port is closed.
class OpenPort {
public:
    OpenPort(int fd, int wakeFd, const Dcb& line, const termios& original, std::string name = {},
             std::string device = {})
        : fd_(fd), wakeFd_(wakeFd), line_(line), original_(original), name_(std::move(name)),
          device_(std::move(device)) {}
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;
    ~OpenPort();

    int fd() const { return fd_; }
    int wakeFd() const { return wakeFd_; }
    // "COM3" and the device it was opened as, for reports.
    const std::string& name() const { return name_; }
    const std::string& device() const { return device_; }
    // True the first time only: a lost port is told once, however many calls then fail.
    bool markLost() { return !lost_.exchange(true); }
    CommTimeouts timeouts() const;
    void setTimeouts(const CommTimeouts& timeouts);
    // The line settings as last set: what GetCommState reports (see SetCommState for why).
    Dcb lineState() const;
    void setLineState(const Dcb& dcb);

    // Held for a whole write, so that the bytes of one write never interleave with another's.
    std::mutex& writeMutex() { return writeMutex_; }
    // The rest of a write that had begun when its time-out ran out: it goes out before anything
    // written later, so the line never carries part of a write followed by another. Only under
    // writeMutex().
    std::vector<unsigned char>& unsentTail() { return unsentTail_; }
    // A purge of the output drops the tail; it need not wait for a write under way.
    void dropUnsentTail() { tailDropped_ = true; }
    bool unsentTailDropped() { return tailDropped_.exchange(false); }

    // Gives up the exclusive claim, puts the line settings back and wakes calls waiting on the port.
    void release();

private:
    int fd_;
    int wakeFd_;
    mutable std::mutex mutex_;
    CommTimeouts timeouts_{};
    Dcb line_{};
    termios original_;
    std::string name_;
    std::string device_;
    std::atomic<bool> lost_{false};
    std::mutex writeMutex_;
    std::vector<unsigned char> unsentTail_;
    std::atomic<bool> tailDropped_{false};
    bool released_ = false; // once released, the device may be someone else's: hands off its settings
};

// A new handle (>= 1) for `port`.
std::int32_t addOpenPort(std::shared_ptr<OpenPort> port);
// The port behind `handle`, or null when it is not open.
std::shared_ptr<OpenPort> findOpenPort(std::int32_t handle);
// Takes the port out of the table; null when `handle` was not open.
std::shared_ptr<OpenPort> removeOpenPort(std::int32_t handle);

} // namespace platform
