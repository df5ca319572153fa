/*
 * Implements ByteCursor's bounded reads and ByteSink's length-checked writes. Every cursor read
 * goes through need(), which records only the first error; after that, every later read yields
 * nothing. Length-prefixed reads check the length against what remains before taking any bytes.
 * ByteSink appends to its buffer and records a length that exceeds 32 bits as its first error,
 * while still writing a word in its place.
 */
#include "byte_cursor.h"

#include <algorithm>
#include <limits>

namespace image {

using imageBytes::hex;

ByteCursor::ByteCursor(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end, std::size_t base,
                       std::string scope, std::string prefix)
    : data_(data), pos_(pos), end_(end), base_(base), scope_(std::move(scope)), prefix_(std::move(prefix)) {
    // A range outside the data is the caller's fault; clamp it so reads still stay inside.
    if (end_ > data_.size()) end_ = data_.size();
    if (pos_ > end_) pos_ = end_;
}

void ByteCursor::fail(std::string_view message) {
    // Keeps only the first message, so the error names the read that went wrong rather than a
    // later one that merely followed it.
    if (ok()) error_ = prefix_ + std::string(message);
}

bool ByteCursor::need(std::size_t n, std::string_view field) {
    if (!ok()) return false;
    // remaining() is end_ - pos_, which the constructor's clamping keeps from wrapping below zero.
    if (n <= remaining()) return true;
    fail(std::string(field) + " at " + hex(offset()) + " needs " + std::to_string(n) + " bytes but the " + scope_ +
         " ends at " + hex(endOffset()));
    return false;
}

std::span<const std::uint8_t> ByteCursor::span(std::size_t n, std::string_view field) {
    if (!need(n, field)) return {};
    const auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
}

bool ByteCursor::lengthFits(std::uint64_t length, std::size_t lengthOffset, std::string_view lengthField) {
    if (!ok()) return false;
    // The length is compared as a 64-bit value, so a 32-bit word near its maximum is never
    // truncated before the check.
    if (length <= remaining()) return true;
    fail(std::string(lengthField) + " " + std::to_string(length) + " at " + hex(lengthOffset) + " runs past the " +
         scope_ + " ending at " + hex(endOffset()));
    return false;
}

std::vector<std::uint8_t> ByteCursor::lengthAndBytes(std::string_view field) {
    const std::size_t at = offset();
    const std::string lengthField = std::string(field) + " length";
    // After a failed read u32 returns 0 and lengthFits returns false, so a failed length word
    // yields an empty vector.
    const std::uint32_t n = u32(lengthField);
    if (!lengthFits(n, at, lengthField)) return {};
    const auto view = span(n, field);
    return {view.begin(), view.end()};
}

std::string ByteCursor::text(std::string_view field) {
    const auto bytes = lengthAndBytes(field);
    return {bytes.begin(), bytes.end()};
}

std::size_t ByteCursor::distanceTo(std::uint8_t value) const {
    const auto begin = data_.begin() + static_cast<std::ptrdiff_t>(pos_);
    const auto end = data_.begin() + static_cast<std::ptrdiff_t>(end_);
    const auto found = std::find(begin, end, value);
    // npos keeps "not found" apart from a match at distance 0, such as a NUL right at the current
    // position.
    return found == end ? std::string::npos : static_cast<std::size_t>(found - begin);
}

std::string ByteCursor::cString(std::string_view field) {
    if (!ok()) return {};
    const std::size_t n = distanceTo(0);
    if (n == std::string::npos) {
        fail(std::string(field) + " at " + hex(offset()) + " has no NUL before the " + scope_ + " ends at " +
             hex(endOffset()));
        return {};
    }
    // Takes the NUL as well, leaving the cursor just past it, then drops it from the text: bytes
    // 'a','b',0 give n = 2, a span of 3 and "ab".
    const auto view = span(n + 1, field);
    return {view.begin(), view.end() - 1};
}

std::vector<std::uint8_t> ByteCursor::rest() {
    // Takes everything left in the range whether or not an error was recorded, and leaves the
    // cursor at its end.
    const auto view = data_.subspan(pos_, end_ - pos_);
    pos_ = end_;
    return {view.begin(), view.end()};
}

bool ByteSink::lengthWord(std::size_t n, std::string_view field, std::size_t at, std::uint32_t& word) {
    if (n <= std::numeric_limits<std::uint32_t>::max()) {
        word = static_cast<std::uint32_t>(n);
        return true;
    }
    if (ok())
        error_ = std::string(field) + " " + std::to_string(n) + " at " + hex(at) + " does not fit its 32-bit word";
    return false;
}

void ByteSink::length(std::size_t n, std::string_view field) {
    std::uint32_t word = 0;
    // If the length is too large, the error is recorded and a zero word is still written, so the
    // output keeps its layout.
    lengthWord(n, field, out_.size(), word);
    u32(word);
}

void ByteSink::patchLength(std::size_t at, std::size_t n, std::string_view field) {
    std::uint32_t word = 0;
    // A length that does not fit leaves the earlier placeholder as it was; at must name four bytes
    // already written.
    if (lengthWord(n, field, at, word)) imageBytes::storeLittle(out_.data() + at, word);
}

void ByteSink::lengthAndBytes(std::span<const std::uint8_t> b, std::string_view field) {
    length(b.size(), field);
    bytes(b);
}

void ByteSink::text(std::string_view s, std::string_view field) {
    length(s.size(), field);
    out_.insert(out_.end(), s.begin(), s.end());
}

void ByteSink::cString(std::string_view s) {
    // find gives npos when there is no NUL, and min then keeps the whole text; "ab\0c" is written
    // as 'a','b',0.
    const std::string_view kept = s.substr(0, std::min(s.find('\0'), s.size()));
    out_.insert(out_.end(), kept.begin(), kept.end());
    u8(0);
}

} // namespace image
