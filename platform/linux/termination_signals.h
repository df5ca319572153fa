// SIGTERM, SIGINT and SIGHUP as something the message loop can wait for: the handler only
// writes the signal's number to a pipe, and the program ends from its loop, so the shut-down
// runs as after a closed window.
#pragma once

#include <expected>
#include <string>

namespace platform {

// Catches the three signals from now on; one that was ignored when the process started (nohup)
// stays ignored. The pipe's read end, non-blocking: readable once a signal has come. Call once.
std::expected<int, std::string> watchTerminationSignals();

// Empties the pipe; the number of the first signal it held, 0 when it held none.
int takeTerminationSignal(int fd);

} // namespace platform
