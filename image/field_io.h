// A block of the program image is described once, as the list of its fields in stored order:
//
//   template <class Io, model<Font> F> constexpr void fields(Io& io, F& f) { io.i32("height", f.height); ... }
//
// FieldReader runs that list to read the block from a ByteCursor, FieldWriter to write it to a
// ByteSink, and FieldLocator to find where a field of a fixed-size block lies, for messages and
// for the size checks next to each description. The names are the ones messages use.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "byte_cursor.h"

namespace image {

// T is Model or const Model: the one description serves reading into and writing from a block.
template <class T, class Model>
concept model = std::same_as<std::remove_const_t<T>, Model>;

class FieldReader {
public:
    explicit FieldReader(ByteCursor& cursor) : c_(cursor) {}

    // Set once a nested block has a length this program does not decode; nothing after it is read.
    bool stopped() const { return stopped_; }

    // Notes in *at where the field named `field` starts, for checks that point at a value later.
    void noteOffsetOf(std::string_view field, std::size_t* at) {
        noted_ = field;
        notedAt_ = at;
    }

    void u8(std::string_view f, std::uint8_t& v) {
        if (!stopped_) note(f), v = c_.u8(f);
    }
    void u16(std::string_view f, std::uint16_t& v) {
        if (!stopped_) note(f), v = c_.u16(f);
    }
    void u32(std::string_view f, std::uint32_t& v) {
        if (!stopped_) note(f), v = c_.u32(f);
    }
    void i32(std::string_view f, std::int32_t& v) {
        if (!stopped_) note(f), v = c_.i32(f);
    }
    template <std::size_t N> void u32s(std::string_view f, std::array<std::uint32_t, N>& v) {
        if (!stopped_) v = c_.u32s<N>(f);
    }
    template <std::size_t N> void bytes(std::string_view f, std::array<std::uint8_t, N>& v) {
        if (!stopped_) v = c_.bytes<N>(f);
    }
    // A u32 length, then that many bytes.
    void text(std::string_view f, std::string& v) {
        if (!stopped_) v = c_.text(f);
    }
    void lengthAndBytes(std::string_view f, std::vector<std::uint8_t>& v) {
        if (!stopped_) v = c_.lengthAndBytes(f);
    }
    // Bytes up to a NUL.
    void cString(std::string_view f, std::string& v) {
        if (!stopped_) v = c_.cString(f);
    }

    // A u32 count, then that many items of itemSize bytes each.
    template <class T>
    void counted(std::string_view countField, std::string_view itemsName, std::size_t itemSize, std::vector<T>& items) {
        if (stopped_) return;
        const std::size_t at = c_.offset();
        const std::uint32_t n = c_.u32(countField);
        if (c_.ok() && n > c_.remaining() / itemSize)
            c_.fail(std::string(countField) + " " + std::to_string(n) + " at " + imageBytes::hex(at) + ": that many " +
                    std::to_string(itemSize) + "-byte " + std::string(itemsName) + " run past the " + c_.scope() +
                    " ending at " + imageBytes::hex(c_.endOffset()));
        if (!c_.ok()) return;
        items.assign(n, T{});
        for (auto& item : items) fields(*this, item);
    }

    // A u32 length word, then nothing (0, the block is absent) or the block of exactly `length`
    // bytes. Any other length stops the reading.
    template <class T> void optionalBlock(std::string_view lengthField, std::uint32_t length, std::optional<T>& v) {
        if (stopped_) return;
        const std::size_t at = c_.offset();
        const std::uint32_t n = c_.u32(lengthField);
        if (!c_.lengthFits(n, at, lengthField)) return;
        if (n == 0) {
            v.reset();
        } else if (n != length) {
            stopped_ = true;
        } else {
            T block;
            fields(*this, block);
            v = block;
        }
    }

private:
    void note(std::string_view field) {
        if (notedAt_ && field == noted_) *notedAt_ = c_.offset();
    }
    ByteCursor& c_;
    bool stopped_ = false;
    std::string_view noted_;
    std::size_t* notedAt_ = nullptr;
};

class FieldWriter {
public:
    explicit FieldWriter(ByteSink& sink) : s_(sink) {}

    void u8(std::string_view, std::uint8_t v) { s_.u8(v); }
    void u16(std::string_view, std::uint16_t v) { s_.u16(v); }
    void u32(std::string_view, std::uint32_t v) { s_.u32(v); }
    void i32(std::string_view, std::int32_t v) { s_.i32(v); }
    template <std::size_t N> void u32s(std::string_view, const std::array<std::uint32_t, N>& v) { s_.u32s(v); }
    template <std::size_t N> void bytes(std::string_view, const std::array<std::uint8_t, N>& v) { s_.bytes(v); }
    void text(std::string_view f, const std::string& v) { s_.text(v, std::string(f) + " length"); }
    void lengthAndBytes(std::string_view f, const std::vector<std::uint8_t>& v) {
        s_.lengthAndBytes(v, std::string(f) + " length");
    }
    void cString(std::string_view, const std::string& v) { s_.cString(v); }

    template <class T>
    void counted(std::string_view countField, std::string_view, std::size_t, const std::vector<T>& items) {
        s_.length(items.size(), countField);
        for (const auto& item : items) fields(*this, item);
    }
    template <class T> void optionalBlock(std::string_view, std::uint32_t length, const std::optional<T>& v) {
        s_.u32(v ? length : 0);
        if (v) fields(*this, *v);
    }

private:
    ByteSink& s_;
};

// Walks a fixed-size description, adding up the sizes and noting where one field starts.
class FieldLocator {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    constexpr explicit FieldLocator(std::string_view wanted = {}) : wanted_(wanted) {}
    constexpr std::size_t found() const { return found_; }
    constexpr std::size_t size() const { return pos_; }

    constexpr void u8(std::string_view f, const std::uint8_t&) { mark(f, 1); }
    constexpr void u16(std::string_view f, const std::uint16_t&) { mark(f, 2); }
    constexpr void u32(std::string_view f, const std::uint32_t&) { mark(f, 4); }
    constexpr void i32(std::string_view f, const std::int32_t&) { mark(f, 4); }
    template <std::size_t N> constexpr void u32s(std::string_view f, const std::array<std::uint32_t, N>&) {
        mark(f, 4 * N);
    }
    template <std::size_t N> constexpr void bytes(std::string_view f, const std::array<std::uint8_t, N>&) {
        mark(f, N);
    }

private:
    constexpr void mark(std::string_view field, std::size_t size) {
        if (found_ == npos && field == wanted_) found_ = pos_;
        pos_ += size;
    }
    std::string_view wanted_;
    std::size_t pos_ = 0, found_ = npos;
};

// Where a field starts within a fixed-size block. Meant for constants: a name that is no field of
// the block then fails to compile.
template <class Block> constexpr std::size_t fieldOffset(std::string_view field) {
    const Block block{};
    FieldLocator locator(field);
    fields(locator, block);
    if (locator.found() == FieldLocator::npos) throw std::invalid_argument("no such field in the block");
    return locator.found();
}

template <class Block> constexpr std::size_t storedSize() {
    const Block block{};
    FieldLocator locator;
    fields(locator, block);
    return locator.size();
}

} // namespace image
