// Runs a program with a given environment and collects its exit code and standard error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace launcher_tests {

struct Finished {
    bool timedOut = false;
    int exitCode = -1; // -1 when it ended by a signal
    int signal = 0;
    std::string standardError;
};

// The environment is exactly `environment`; the program is killed after `seconds`.
Finished runProgram(const std::string& program, const std::map<std::string, std::string>& environment,
                    int seconds = 20);

} // namespace launcher_tests
