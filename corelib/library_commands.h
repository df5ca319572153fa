// The core-library commands, independent of any window system: text, number and byte-set
// conversions. Window commands are handed to the host.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/arg_record.h"
#include "runtime/values.h"

namespace corelib {

class CommandHost {
public:
    virtual ~CommandHost() = default;
    virtual void* allocate(std::uint32_t size) = 0;
    virtual void loadWindow(runtime::WindowRef window, bool dialog) = 0;
    virtual void destroyWindow(runtime::WindowRef window) = 0;
    // A call the runtime cannot carry out: unknown command, missing or mistyped argument.
    virtual void badCall(const std::string& message) = 0;
};

// Runs one command; 64-bit results fill the whole value, others its low 32 bits.
std::uint64_t runLibraryCommand(std::uint32_t command, std::span<const runtime::ArgRecord> args, CommandHost& host);

// Plain decimal reading shared by both text-to-integer commands: leading blanks, an optional
// sign, then digits up to the first non-digit; out-of-range values saturate.
std::int64_t parseDecimal(const char* text, std::int64_t min, std::int64_t max);

// Decimal text of a double: integral values as plain digits (0.0 gives "0").
std::string formatNumber(double value);

} // namespace corelib
