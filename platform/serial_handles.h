// The open ports, by the handle numbers the program holds.
#pragma once

#include "comm_structures.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

// One open port. Calls in flight keep it alive after CloseHandle has dropped it from the table,
// so the descriptor is never reused under them; `wakeFd` tells them it was closed.
class SerialPort {
public:
    SerialPort(int fd, int wakeFd, const Dcb& line) : fd_(fd), wakeFd_(wakeFd), line_(line) {}
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    int fd() const { return fd_; }
    int wakeFd() const { return wakeFd_; }
    CommTimeouts timeouts() const;
    void setTimeouts(const CommTimeouts& timeouts);
    // The line settings as last set: what GetCommState reports (see SetCommState for why).
    Dcb lineState() const;
    void setLineState(const Dcb& dcb);

    // Gives up the exclusive claim and wakes calls waiting on the port.
    void release();

private:
    int fd_;
    int wakeFd_;
    mutable std::mutex mutex_;
    CommTimeouts timeouts_{};
    Dcb line_{};
};

// A new handle (>= 1) for `port`.
std::int32_t addSerialPort(std::shared_ptr<SerialPort> port);
// The port behind `handle`, or null when it is not open.
std::shared_ptr<SerialPort> findSerialPort(std::int32_t handle);
// Takes the port out of the table; null when `handle` was not open.
std::shared_ptr<SerialPort> removeSerialPort(std::int32_t handle);

} // namespace platform
