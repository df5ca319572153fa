// A broken promise of the code under test is a finding: stop at once so libFuzzer keeps the input.
#pragma once

#include <cstdio>

namespace fuzzing {

inline void requireHolds(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    __builtin_trap();
}

} // namespace fuzzing
