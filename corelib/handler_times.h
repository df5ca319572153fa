// How long event handlers take, kept per code offset when KORVANE_HANDLER_TIMES=1 asks for it,
// and printed when the program ends with the count of serial writes that went out and that were
// dropped: a measurement aid for the timing of the console.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>

namespace corelib {

class HandlerTimes {
public:
    static bool wanted();
    void record(std::uint32_t handler, std::chrono::steady_clock::duration took);
    void print(std::FILE* out) const;

private:
    struct Figures {
        std::uint64_t calls = 0;
        std::chrono::steady_clock::duration first{}, total{}, longest{}, longestAfterFirst{};
    };
    std::map<std::uint32_t, Figures> figures_;
};

} // namespace corelib
