/*
 * Each wrapper packs its arguments into argument records, calls the core-library command through
 * the services by its table offset, and turns the 64-bit result into the wanted type. Text and
 * byte-set results are pointers, wrapped in owning handles so that the caller releases them. Null
 * text or byte-set arguments are swapped for the stored empty constants before packing.
 */
#include "commands.h"

#include <array>
#include <bit>

#include "arg_record.h"
#include "command_numbers.h"
#include "services.h"

namespace runtime {

const char* emptyText() {
    static const char empty[1] = {0};
    return empty;
}

const ByteSetHeader* emptyByteSet() {
    // One dimension holding 0 bytes, an empty byte set the runtime can read.
    static const ByteSetHeader empty{1, 0};
    return &empty;
}

namespace command {
namespace {

const char* orEmpty(const char* t) { return t ? t : emptyText(); }
const ByteSetHeader* orEmpty(const ByteSetHeader* s) { return s ? s : emptyByteSet(); }

template <std::size_t N> std::uint64_t call(LibraryCommand c, const std::array<ArgRecord, N>& args) {
    // The command's table offset goes out as it stands, not divided into a command number, with N
    // as the argument count.
    return services().callLibraryCommand(static_cast<std::uint32_t>(c), N, args.data());
}

// The pointer the runtime returned sits in the low bits; on a 32-bit host the high bits are
// dropped.
template <typename Ref> Ref asRef(std::uint64_t v) { return reinterpret_cast<Ref>(static_cast<std::uintptr_t>(v)); }

// Only the low 32 bits carry the value, and they are read as signed, so 0xFFFFFFFF gives -1.
std::int32_t asInt32(std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

} // namespace

double divide(double a, double b) {
    return std::bit_cast<double>(call(LibraryCommand::divide, std::array{arg::float64(a), arg::float64(b)}));
}

std::int32_t textLength(const char* t) {
    return asInt32(call(LibraryCommand::textLength, std::array{arg::text(orEmpty(t))}));
}

OwnedText textRight(const char* t, std::int32_t n) {
    return OwnedText(asRef<TextRef>(call(LibraryCommand::textRight, std::array{arg::text(orEmpty(t)), arg::int32(n)})));
}

OwnedText textMiddle(const char* t, std::int32_t start, std::int32_t count) {
    return OwnedText(asRef<TextRef>(
        call(LibraryCommand::textMiddle, std::array{arg::text(orEmpty(t)), arg::int32(start), arg::int32(count)})));
}

OwnedText toText(double v) {
    return OwnedText(asRef<TextRef>(call(LibraryCommand::toText, std::array{arg::float64(v)})));
}

OwnedText toText(const char* t) {
    return OwnedText(asRef<TextRef>(call(LibraryCommand::toText, std::array{arg::text(orEmpty(t))})));
}

OwnedText removeBlanks(const char* t) {
    return OwnedText(asRef<TextRef>(call(LibraryCommand::removeBlanks, std::array{arg::text(orEmpty(t))})));
}

OwnedText blankText(std::int32_t n) {
    return OwnedText(asRef<TextRef>(call(LibraryCommand::blankText, std::array{arg::int32(n)})));
}

std::int32_t byteSetLength(const ByteSetHeader* s) {
    return asInt32(call(LibraryCommand::byteSetLength, std::array{arg::byteSet(orEmpty(s))}));
}

OwnedByteSet toByteSet(const char* t) {
    return OwnedByteSet(asRef<ByteSetRef>(call(LibraryCommand::toByteSet, std::array{arg::text(orEmpty(t))})));
}

OwnedByteSet toByteSet(std::uint8_t b) {
    return OwnedByteSet(asRef<ByteSetRef>(call(LibraryCommand::toByteSet, std::array{arg::byte(b)})));
}

OwnedByteSet toByteSet(std::int32_t v) {
    return OwnedByteSet(asRef<ByteSetRef>(call(LibraryCommand::toByteSet, std::array{arg::int32(v)})));
}

OwnedByteSet byteSetLeft(const ByteSetHeader* s, std::int32_t n) {
    return OwnedByteSet(
        asRef<ByteSetRef>(call(LibraryCommand::byteSetLeft, std::array{arg::byteSet(orEmpty(s)), arg::int32(n)})));
}

std::int32_t findBytes(const ByteSetHeader* haystack, const ByteSetHeader* needle) {
    // The command takes a third argument, which goes as an omitted record of all zeros.
    return asInt32(call(LibraryCommand::findBytes,
                        std::array{arg::byteSet(orEmpty(haystack)), arg::byteSet(orEmpty(needle)), arg::omitted()}));
}

OwnedByteSet zeroBytes(std::int32_t n) {
    return OwnedByteSet(asRef<ByteSetRef>(call(LibraryCommand::zeroBytes, std::array{arg::int32(n)})));
}

void loadWindow(WindowRef w) {
    // The window goes tagged with its window type id, followed by an omitted second argument and
    // true as the third.
    call(LibraryCommand::loadWindow, std::array{arg::window(w), arg::omitted(), arg::boolean(true)});
}

void destroyWindow(WindowRef w) { call(LibraryCommand::destroyWindow, std::array{arg::window(w), arg::omitted()}); }

std::int32_t textToInt32(const char* t) {
    return asInt32(call(LibraryCommand::textToInt32, std::array{arg::text(orEmpty(t))}));
}

std::int64_t textToInt64(const char* t) {
    // Unlike the 32-bit commands, all 64 bits of the result are the number.
    return static_cast<std::int64_t>(call(LibraryCommand::textToInt64, std::array{arg::text(orEmpty(t))}));
}

SystemVersion systemVersion() {
    const auto packed = call(LibraryCommand::systemVersion, std::array<ArgRecord, 0>{});
    // Four 16-bit fields from low to high: packed 0x0002000300040005 gives major 5, minor 4, build
    // 3 and servicePack 2.
    return {static_cast<std::uint32_t>(packed & 0xFFFF), static_cast<std::uint32_t>((packed >> 16) & 0xFFFF),
            static_cast<std::uint32_t>((packed >> 32) & 0xFFFF), static_cast<std::uint32_t>(packed >> 48)};
}

} // namespace command
} // namespace runtime
