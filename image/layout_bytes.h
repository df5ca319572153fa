// Little-endian reading and writing for the window-layout data. Reads never go past the range they
// were given: the first failing read records an error naming the field and its offset, and every
// later read returns zero, so a parser checks ok() at the points where a value decides what to do.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image_bytes.h"

namespace image::layoutBytes {

// Fields are copied straight into host integers.
static_assert(std::endian::native == std::endian::little);

// The property block versions this program decodes, and the one font block length it knows.
inline constexpr std::uint32_t windowVersion = 6;
inline constexpr std::uint32_t labelVersion = 2;
inline constexpr std::uint32_t editBoxVersion = 2;
inline constexpr std::uint32_t buttonVersion = 1;
inline constexpr std::uint32_t transparentLabelVersion = 1;
inline constexpr std::uint32_t timerVersion = 1;
inline constexpr std::uint32_t fontBlockLength = 60;

using imageBytes::hex;

class Cursor {
public:
    // Reads data[pos, end); offsets in messages are base + position in data. scope names the
    // range for messages ("record", "property block").
    Cursor(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end, std::size_t base,
           std::string scope, std::string prefix);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t position() const { return pos_; }
    std::size_t offset() const { return base_ + pos_; } // of the next byte, for messages
    std::size_t endOffset() const { return base_ + end_; }
    std::size_t remaining() const { return end_ - pos_; }
    bool atEnd() const { return pos_ == end_; }

    std::uint8_t u8(std::string_view field) { return take<std::uint8_t>(field); }
    std::uint16_t u16(std::string_view field) { return take<std::uint16_t>(field); }
    std::uint32_t u32(std::string_view field) { return take<std::uint32_t>(field); }
    std::int32_t i32(std::string_view field) { return take<std::int32_t>(field); }

    template <std::size_t N> std::array<std::uint8_t, N> bytes(std::string_view field) {
        std::array<std::uint8_t, N> out{};
        if (need(N, field)) {
            std::memcpy(out.data(), data_.data() + pos_, N);
            pos_ += N;
        }
        return out;
    }
    template <std::size_t N> std::array<std::uint32_t, N> u32s(std::string_view field) {
        std::array<std::uint32_t, N> out{};
        for (auto& v : out) v = u32(field);
        return out;
    }

    // A u32 length and that many bytes.
    std::vector<std::uint8_t> lengthAndBytes(std::string_view field);
    // A u32 length and that many bytes of text, no NUL.
    std::string text(std::string_view field);
    // Text up to and including its NUL.
    std::string cString(std::string_view field);
    // The rest of the range.
    std::vector<std::uint8_t> rest();

    // Whether length more bytes fit; if not, records an error naming the length word (such as
    // "caption length") and where it was read.
    bool lengthFits(std::uint64_t length, std::size_t lengthOffset, std::string_view lengthField);
    void fail(std::string_view message);

private:
    template <typename T> T take(std::string_view field) {
        T v{};
        if (need(sizeof v, field)) {
            std::memcpy(&v, data_.data() + pos_, sizeof v); // fields sit at any alignment
            pos_ += sizeof v;
        }
        return v;
    }
    bool need(std::size_t n, std::string_view field);

    std::span<const std::uint8_t> data_;
    std::size_t pos_, end_, base_;
    std::string scope_, prefix_, error_;
};

class Sink {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { put(&v, sizeof v); }
    void u32(std::uint32_t v) { put(&v, sizeof v); }
    void i32(std::int32_t v) { put(&v, sizeof v); }
    template <std::size_t N> void u32s(const std::array<std::uint32_t, N>& values) {
        for (auto v : values) u32(v);
    }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // A u32 length word for a size the caller holds; layouts never come near 4 GiB.
    void length(std::size_t n);
    void lengthAndBytes(std::span<const std::uint8_t> b);
    void text(std::string_view s);
    // Up to the text's first NUL, then a NUL: a text cannot hold its own terminator.
    void cString(std::string_view s);
    // Fills in a length word written earlier as a placeholder.
    void patchLength(std::size_t at, std::size_t n);

    std::size_t size() const { return out_.size(); }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    void put(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    std::vector<std::uint8_t> out_;
};

} // namespace image::layoutBytes
