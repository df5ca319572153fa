// Reading and writing the little-endian fields of the program image and its window-layout data.
//
// A ByteCursor never reads outside the range it was given: the first failing read records an
// error naming the field and its offset, and every later read returns zero, so a parser checks
// ok() only where a value decides what to do next. A ByteSink likewise keeps its first error
// (a length that does not fit its 32-bit word) instead of throwing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image_bytes.h"

namespace image {

class ByteCursor {
public:
    // Reads data[pos, end); offsets in messages are base + position in data. scope names the
    // range for messages ("record", "image"); prefix starts every message.
    ByteCursor(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end, std::size_t base,
               std::string scope, std::string prefix);
    // The whole of data.
    explicit ByteCursor(std::span<const std::uint8_t> data, std::string scope = "data", std::string prefix = {})
        : ByteCursor(data, 0, data.size(), 0, std::move(scope), std::move(prefix)) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t position() const { return pos_; }
    std::size_t offset() const { return base_ + pos_; } // of the next byte, for messages
    std::size_t endOffset() const { return base_ + end_; }
    std::size_t remaining() const { return end_ - pos_; }
    const std::string& scope() const { return scope_; }
    bool atEnd() const { return pos_ == end_; }
    // Passes over n bytes this reader does not use.
    void skip(std::size_t n, std::string_view field) { span(n, field); }

    std::uint8_t u8(std::string_view field) { return take<std::uint8_t>(field); }
    std::uint16_t u16(std::string_view field) { return take<std::uint16_t>(field); }
    std::uint32_t u32(std::string_view field) { return take<std::uint32_t>(field); }
    std::uint64_t u64(std::string_view field) { return take<std::uint64_t>(field); }
    std::int32_t i32(std::string_view field) { return static_cast<std::int32_t>(take<std::uint32_t>(field)); }

    template <std::size_t N> std::array<std::uint8_t, N> bytes(std::string_view field) {
        std::array<std::uint8_t, N> out{};
        const auto view = span(N, field);
        std::copy(view.begin(), view.end(), out.begin());
        return out;
    }
    template <std::size_t N> std::array<std::uint32_t, N> u32s(std::string_view field) {
        std::array<std::uint32_t, N> out{};
        for (auto& v : out) v = u32(field);
        return out;
    }
    // The next n bytes, or none once reading has failed.
    std::span<const std::uint8_t> span(std::size_t n, std::string_view field);

    // A u32 length and that many bytes.
    std::vector<std::uint8_t> lengthAndBytes(std::string_view field);
    // A u32 length and that many bytes of text, no NUL.
    std::string text(std::string_view field);
    // Text up to and including its NUL.
    std::string cString(std::string_view field);
    // The rest of the range.
    std::vector<std::uint8_t> rest();
    // How many bytes lie before the next byte of that value in the range, or npos.
    std::size_t distanceTo(std::uint8_t value) const;

    // Whether length more bytes fit; if not, records an error naming the length word (such as
    // "caption length") and where it was read.
    bool lengthFits(std::uint64_t length, std::size_t lengthOffset, std::string_view lengthField);
    // Records message (after the prefix) unless an error is already recorded.
    void fail(std::string_view message);

private:
    template <typename T> T take(std::string_view field) {
        const auto view = span(sizeof(T), field);
        return view.size() == sizeof(T) ? imageBytes::loadLittle<T>(view.data()) : T{};
    }
    bool need(std::size_t n, std::string_view field);

    std::span<const std::uint8_t> data_;
    std::size_t pos_, end_, base_;
    std::string scope_, prefix_, error_;
};

class ByteSink {
public:
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { put(v); }
    void u32(std::uint32_t v) { put(v); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v)); }
    template <std::size_t N> void u32s(const std::array<std::uint32_t, N>& values) {
        for (auto v : values) u32(v);
    }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // A u32 length word for a size the caller holds; records an error past 32 bits.
    void length(std::size_t n, std::string_view field);
    void lengthAndBytes(std::span<const std::uint8_t> b, std::string_view field);
    void text(std::string_view s, std::string_view field);
    // Up to the text's first NUL, then a NUL: a text cannot hold its own terminator.
    void cString(std::string_view s);
    // Fills in a length word written earlier as a placeholder.
    void patchLength(std::size_t at, std::size_t n, std::string_view field);

    std::size_t size() const { return out_.size(); }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    template <typename T> void put(T v) {
        std::uint8_t raw[sizeof(T)];
        imageBytes::storeLittle(raw, v);
        out_.insert(out_.end(), raw, raw + sizeof(T));
    }
    bool lengthWord(std::size_t n, std::string_view field, std::size_t at, std::uint32_t& word);

    std::vector<std::uint8_t> out_;
    std::string error_;
};

} // namespace image
