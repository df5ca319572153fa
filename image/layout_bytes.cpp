/*
 * Out-of-line parts of Cursor and Sink. Cursor reads only inside its clamped range, keeps just the
 * first error, and after any failure its reads return empty values. Sink appends host-order words;
 * any length written as a 32-bit word must fit, or std::length_error is thrown.
 */
#include "layout_bytes.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace image::layoutBytes {

Cursor::Cursor(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end, std::size_t base,
               std::string scope, std::string prefix)
    : data_(data), pos_(pos), end_(end), base_(base), scope_(std::move(scope)), prefix_(std::move(prefix)) {
    // A range outside the data is the caller's fault; clamp it so reads still stay inside.
    if (end_ > data_.size()) end_ = data_.size();
    // pos_ is clamped after end_, so remaining() never underflows.
    if (pos_ > end_) pos_ = end_;
}

// Only the first failure is kept, with the prefix in front, so the message points at the read that
// went wrong first.
void Cursor::fail(std::string_view message) {
    if (ok()) error_ = prefix_ + std::string(message);
}

bool Cursor::need(std::size_t n, std::string_view field) {
    if (!ok()) return false;
    if (n <= remaining()) return true;
    fail(std::string(field) + " at " + hex(offset()) + " needs " + std::to_string(n) + " bytes but the " + scope_ +
         " ends at " + hex(endOffset()));
    return false;
}

// The length is compared in 64 bits, and the message names the offset of the length word, not the
// current position.
bool Cursor::lengthFits(std::uint64_t length, std::size_t lengthOffset, std::string_view lengthField) {
    if (!ok()) return false;
    if (length <= remaining()) return true;
    fail(std::string(lengthField) + " " + std::to_string(length) + " at " + hex(lengthOffset) +
         " runs past the " + scope_ + " ending at " + hex(endOffset()));
    return false;
}

std::vector<std::uint8_t> Cursor::lengthAndBytes(std::string_view field) {
    // The offset is taken before the length word is read. If that read fails, u32 returns 0 and
    // lengthFits returns false, because ok() is already false.
    const std::size_t at = offset();
    const std::string lengthField = std::string(field) + " length";
    const std::uint32_t n = u32(lengthField);
    if (!lengthFits(n, at, lengthField)) return {};
    // n is at most remaining() here, so the copy ends at or before end_.
    std::vector<std::uint8_t> out(data_.begin() + pos_, data_.begin() + pos_ + n);
    pos_ += n;
    return out;
}

std::string Cursor::text(std::string_view field) {
    const std::size_t at = offset();
    const std::string lengthField = std::string(field) + " length";
    const std::uint32_t n = u32(lengthField);
    if (!lengthFits(n, at, lengthField)) return {};
    std::string out(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return out;
}

// The NUL is searched for only up to end_ and is consumed but not returned: bytes 'a','b',0 give
// "ab" and advance the position by 3.
std::string Cursor::cString(std::string_view field) {
    if (!ok()) return {};
    for (std::size_t i = pos_; i < end_; ++i) {
        if (data_[i] != 0) continue;
        std::string out(reinterpret_cast<const char*>(data_.data() + pos_), i - pos_);
        pos_ = i + 1;
        return out;
    }
    fail(std::string(field) + " at " + hex(offset()) + " has no NUL before the " + scope_ + " ends at " +
         hex(endOffset()));
    return {};
}

std::vector<std::uint8_t> Cursor::rest() {
    std::vector<std::uint8_t> out(data_.begin() + pos_, data_.begin() + end_);
    pos_ = end_;
    return out;
}

namespace {
// Throws rather than truncating, since a cut length word would misframe everything after it.
std::uint32_t lengthWord(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("window layout: a length of " + std::to_string(n) + " does not fit its 32-bit word");
    return static_cast<std::uint32_t>(n);
}
} // namespace

void Sink::length(std::size_t n) { u32(lengthWord(n)); }

// Writes host-order bytes, which the header's little-endian assertion makes the file's order; at
// must name four bytes already written.
void Sink::patchLength(std::size_t at, std::size_t n) {
    const std::uint32_t v = lengthWord(n);
    std::memcpy(out_.data() + at, &v, sizeof v);
}

void Sink::lengthAndBytes(std::span<const std::uint8_t> b) {
    length(b.size());
    bytes(b);
}

void Sink::text(std::string_view s) {
    length(s.size());
    put(s.data(), s.size());
}

void Sink::cString(std::string_view s) {
    // find returns npos when there is no NUL, so min keeps the whole text; "a\0b" writes 'a' and
    // then one NUL.
    put(s.data(), std::min(s.find('\0'), s.size()));
    u8(0);
}

} // namespace image::layoutBytes
