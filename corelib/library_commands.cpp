/*
 * Carries out core-library commands by number. Call wraps the argument records: each accessor
 * checks the type tag, reports a mismatch through host.badCall, and then yields zero or empty.
 * Results are allocated as texts or byte sets through host.allocate. runLibraryCommand switches on
 * the command number. It returns integers in the low 32 bits, doubles and 64-bit integers as full
 * bit patterns, and new blocks as their addresses, and it hands window commands to the host.
 * parseDecimal and formatNumber do the number conversions. Unknown numbers are reported and return
 * 0.
 */
#include "library_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <bit>
#include <limits>
#include <string_view>

#include "image/image_bytes.h"
#include "platform/os_version.h"
#include "runtime/command_numbers.h"

namespace corelib {
namespace {

using runtime::ArgRecord;
using runtime::LibraryCommand;
using runtime::TypeTag;
namespace arg = runtime::arg;

using image::imageBytes::hex;

// The block's address as an integer; a null pointer gives 0.
std::uint64_t pointerResult(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
// Going through uint32 keeps the upper half zero: -1 becomes 0x00000000FFFFFFFF, not all ones.
std::uint64_t intResult(std::int32_t v) { return static_cast<std::uint32_t>(v); }

class Call {
public:
    // Holds the argument span and the host by reference, so both must outlive the Call.
    Call(std::uint32_t command, std::span<const ArgRecord> args, CommandHost& host)
        : command_(command), args_(args), host_(host) {}

    // A check that reports nothing, used where a command accepts several argument types.
    bool has(std::size_t i, TypeTag tag) const { return i < args_.size() && arg::tagOf(args_[i]) == tag; }

    // Each accessor reports a missing or mistyped argument and then yields a harmless value.
    std::string_view text(std::size_t i) {
        // A null pointer gives an empty view. Otherwise the text runs to its first zero byte.
        if (!expect(i, TypeTag::text)) return {};
        const auto* p = static_cast<const char*>(arg::pointer(args_[i]));
        return p ? std::string_view(p) : std::string_view();
    }
    std::int32_t int32(std::size_t i) { return expect(i, TypeTag::int32) ? arg::asInt32(args_[i]) : 0; }
    double float64(std::size_t i) { return expect(i, TypeTag::float64) ? arg::asDouble(args_[i]) : 0.0; }
    // A view of the set's `count` data bytes; a null set pointer gives an empty span.
    std::span<const std::uint8_t> bytes(std::size_t i) {
        if (!expect(i, TypeTag::byteSet)) return {};
        const auto* set = static_cast<const runtime::ByteSetHeader*>(arg::pointer(args_[i]));
        if (!set) return {};
        return {runtime::byteSetData(set), set->count};
    }
    runtime::WindowRef window(std::size_t i) {
        // A reference needs a non-zero tag with the top bit clear. Its low and high words are
        // taken as they are.
        if (i >= args_.size() || args_[i].tag == 0 || (args_[i].tag & 0x80000000u)) {
            fail(i, "a window reference");
            return {};
        }
        return {args_[i].low, args_[i].high};
    }

    std::uint64_t newText(std::string_view t) {
        // Always size+1 bytes with a terminating zero, so even the empty text gets a one-byte
        // block. The copy is skipped when empty because the view's data may be null.
        auto* block = static_cast<char*>(host_.allocate(static_cast<std::uint32_t>(t.size() + 1)));
        if (!t.empty()) std::memcpy(block, t.data(), t.size());
        block[t.size()] = 0;
        return pointerResult(block);
    }
    // The empty byte set is null.
    std::uint64_t newBytes(std::span<const std::uint8_t> b, std::size_t zeros = 0) {
        // `zeros` extra zero bytes follow the copied ones. When the total is 0, nothing is
        // allocated and 0 is returned.
        const std::size_t n = b.size() + zeros;
        if (n == 0) return 0;
        auto* set = static_cast<runtime::ByteSetRef>(
            host_.allocate(static_cast<std::uint32_t>(sizeof(runtime::ByteSetHeader) + n)));
        set->dimensions = 1;
        set->count = static_cast<std::uint32_t>(n);
        if (!b.empty()) std::memcpy(runtime::byteSetData(set), b.data(), b.size());
        std::memset(runtime::byteSetData(set) + b.size(), 0, zeros);
        return pointerResult(set);
    }

    // Arguments are numbered from 1 in the message.
    void fail(std::size_t i, const char* wanted) {
        host_.badCall("library command " + hex(command_) + ": argument " + std::to_string(i + 1) + " is not " + wanted);
    }

private:
    // Any tag other than text, int32 or float64 is described as "a byte set".
    bool expect(std::size_t i, TypeTag tag) {
        if (has(i, tag)) return true;
        fail(i, tag == TypeTag::text      ? "a text"
                : tag == TypeTag::int32   ? "a 32-bit integer"
                : tag == TypeTag::float64 ? "a double"
                                          : "a byte set");
        return false;
    }

    std::uint32_t command_;
    std::span<const ArgRecord> args_;
    CommandHost& host_;
};

// Zero and negative counts give 0, and larger ones are capped: clampCount(-3, 10) is 0 and
// clampCount(20, 10) is 10.
std::size_t clampCount(std::int32_t n, std::size_t limit) {
    return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), limit);
}

} // namespace

// Text with no digits after the blanks and sign gives 0, as do "abc" and "-". A null pointer also
// gives 0.
std::int64_t parseDecimal(const char* text, std::int64_t min, std::int64_t max) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate as a negative number so that the minimum itself is representable.
    std::int64_t value = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Stops before value*10 - digit would fall below the int64 minimum. The remaining digits
        // are ignored and the result saturates.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    // "-9223372036854775808" reaches INT64_MIN exactly, unsaturated, and is kept. With the int32
    // limits, "-3000000000" is clamped to the int32 minimum.
    if (negative) return saturated ? min : std::max(value, min);
    // The value is still negative here, so it is compared against -max. "9223372036854775808"
    // reaches INT64_MIN and returns INT64_MAX, and with int32 limits "3000000000" gives the int32
    // maximum.
    if (saturated || value < -max) return max;
    return -value;
}

std::string formatNumber(double value) {
    // 3.0 gives "3", 0.1 gives "0.1", and 1e20 falls through to %.15g as "1e+20". Infinities and
    // NaN also take the printf path.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
        const auto whole = static_cast<long long>(value);
        return std::to_string(whole); // -0.0 also gives "0"
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::uint64_t runLibraryCommand(std::uint32_t command, std::span<const ArgRecord> args, CommandHost& host) {
    Call call(command, args, host);
    switch (static_cast<LibraryCommand>(command)) {
    // The quotient's bit pattern fills all 64 bits. Division by zero follows IEEE arithmetic: 1/0
    // is infinity, 0/0 is NaN.
    case LibraryCommand::divide: {
        const double a = call.float64(0), b = call.float64(1);
        return std::bit_cast<std::uint64_t>(a / b);
    }
    // Counts bytes, not characters.
    case LibraryCommand::textLength: return intResult(static_cast<std::int32_t>(call.text(0).size()));
    case LibraryCommand::textRight: {
        auto t = call.text(0);
        // Capping n at the length keeps the substr offset in range: "abcdef" with 3 gives "def",
        // and with 10 the whole text.
        const auto n = clampCount(call.int32(1), t.size());
        return call.newText(t.substr(t.size() - n));
    }
    case LibraryCommand::textMiddle: {
        auto t = call.text(0);
        const std::int32_t start = call.int32(1);
        const std::int32_t count = call.int32(2);
        // The start is 1-based and must lie within the text, else the result is empty. "abcdef",
        // 2, 3 gives "bcd", and a count of 0 or less gives "".
        if (start < 1 || static_cast<std::size_t>(start) > t.size()) return call.newText({});
        auto rest = t.substr(static_cast<std::size_t>(start) - 1);
        return call.newText(rest.substr(0, clampCount(count, rest.size())));
    }
    // The quiet checks mean only the last fallback reports a mistyped argument, and it names "a
    // double".
    case LibraryCommand::toText:
        if (call.has(0, TypeTag::text)) return call.newText(call.text(0));
        if (call.has(0, TypeTag::int32)) return call.newText(std::to_string(call.int32(0)));
        return call.newText(formatNumber(call.float64(0)));
    case LibraryCommand::removeBlanks: {
        std::string t(call.text(0));
        // Only spaces are removed; tabs and other blanks stay.
        std::erase(t, ' ');
        return call.newText(t);
    }
    // At most 2^30 spaces. A negative or zero count gives an empty text.
    case LibraryCommand::blankText: return call.newText(std::string(clampCount(call.int32(0), 1u << 30), ' '));
    case LibraryCommand::byteSetLength: return intResult(static_cast<std::int32_t>(call.bytes(0).size()));
    case LibraryCommand::toByteSet: {
        // A byte gives one byte, and an int32 gives four, lowest first: 0x12345678 gives 78 56 34
        // 12. A text gives its bytes without the terminator, so an empty text gives the null set.
        if (call.has(0, TypeTag::byte)) {
            const std::uint8_t b = arg::asByte(args[0]);
            return call.newBytes({&b, 1});
        }
        if (call.has(0, TypeTag::int32)) {
            const auto v = static_cast<std::uint32_t>(call.int32(0));
            const std::uint8_t le[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
            return call.newBytes(le);
        }
        auto t = call.text(0);
        return call.newBytes({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()});
    }
    case LibraryCommand::byteSetLeft: {
        auto b = call.bytes(0);
        // The first n bytes, n clamped to the set's length.
        return call.newBytes(b.first(clampCount(call.int32(1), b.size())));
    }
    case LibraryCommand::findBytes: {
        auto hay = call.bytes(0);
        auto needle = call.bytes(1);
        std::size_t from = 0;
        // The optional third argument is a 1-based start, and values below 1 count as 1. Example:
        // 01 02 03 02, needle 02, start 3 searches from index 2, finds index 3, and returns 4.
        if (call.has(2, TypeTag::int32)) from = static_cast<std::size_t>(std::max(call.int32(2), 1) - 1);
        if (needle.empty() || from >= hay.size()) return 0;
        auto found =
            std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(), needle.end());
        return found == hay.end() ? 0 : intResult(static_cast<std::int32_t>(found - hay.begin() + 1));
    }
    // n zero bytes, capped at 2^30; a count of 0 or less gives the null set.
    case LibraryCommand::zeroBytes: return call.newBytes({}, clampCount(call.int32(0), 1u << 30));
    case LibraryCommand::loadWindow: {
        const auto window = call.window(0);
        // The dialog flag is set only when argument 3 is tagged boolean with a non-zero low word.
        const bool dialog = call.has(2, TypeTag::boolean) && args[2].low != 0;
        host.loadWindow(window, dialog);
        return 0;
    }
    case LibraryCommand::destroyWindow: host.destroyWindow(call.window(0)); return 0;
    case LibraryCommand::textToInt32: {
        // Copied so that parseDecimal gets a zero-terminated string even when the argument was
        // missing and the view is empty.
        std::string t(call.text(0));
        return intResult(static_cast<std::int32_t>(parseDecimal(t.c_str(), std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max())));
    }
    case LibraryCommand::textToInt64: {
        std::string t(call.text(0));
        // The cast keeps the full two's-complement pattern of a negative result.
        return static_cast<std::uint64_t>(parseDecimal(t.c_str(), std::numeric_limits<std::int64_t>::min(),
                                                       std::numeric_limits<std::int64_t>::max()));
    }
    case LibraryCommand::systemVersion: {
        // Major, minor, build and service-pack word, 16 bits each from the lowest up.
        const auto v = platform::runningOsVersion();
        // Each field is masked to 16 bits: versions 1, 2, 3, 4 give 0x0004000300020001.
        const auto field = [](std::uint32_t value, int at) { return std::uint64_t{value & 0xFFFF} << at; };
        return field(v.major, 0) | field(v.minor, 16) | field(v.build, 32) | field(v.servicePack, 48);
    }
    }
    // Reached for any number the switch does not return from, values outside the enum included.
    host.badCall("library command " + hex(command) + " does not exist");
    return 0;
}

} // namespace corelib
