/*
 * Converts integers to uppercase hexadecimal text and spaced hexadecimal text to a byte set.
 * integerToHexText writes eight digits for each 32-bit half through int32ToHex8, then trims
 * leading zeros. hexTextToBytes removes blanks and looks up each digit in digitTable, where the
 * 1-based position found gives the digit's value.
 */
#include "hex_text.h"

#include "runtime/commands.h"
#include "runtime/generic_routines.h"
#include "runtime/services.h"

namespace links {
namespace {

namespace command = runtime::command;

constexpr std::uint32_t hexTextToBytesRoutine = 0x0401E6E0;

// The digit table as the byte set it is stored as.
struct DigitTable {
    runtime::ByteSetHeader header;
    char digits[sizeof hexDigits - 1];
};
// Built at compile time from hexDigits without its terminating NUL, as a byte set header followed
// by the digits, so findBytes can search it directly.
constexpr DigitTable digitTable = [] {
    DigitTable table{{1, sizeof table.digits}, {}};
    for (std::size_t i = 0; i < sizeof table.digits; ++i) table.digits[i] = hexDigits[i];
    return table;
}();

double digitPosition(const char* text, std::int32_t position) {
    auto character = command::textMiddle(text, position, 1);
    auto asBytes = command::toByteSet(character.c_str());
    return command::findBytes(&digitTable.header, asBytes.get());
}

} // namespace

runtime::OwnedText int32ToHex8(std::uint32_t value) {
    auto text = command::blankText(8);
    for (int position = 8; position >= 1; --position) {
        const auto nibble = value & 0xF;
        // Fills the text from the right, one nibble per place: 0x1F gives "0000001F".
        text.get()[position - 1] = static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + (nibble - 10));
        value >>= 4;
    }
    return text;
}

runtime::OwnedText integerToHexText(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    auto text = int32ToHex8(static_cast<std::uint32_t>(bits));
    // The high half is prefixed only when nonzero, giving sixteen digits before trimming.
    if (const auto high = static_cast<std::uint32_t>(bits >> 32); high != 0) {
        auto upper = int32ToHex8(high);
        text = runtime::concatText({upper.c_str(), text.c_str()});
    }
    const auto length = command::textLength(text.get());
    std::int32_t zeros = 0;
    while (zeros < length - 1 && text.get()[zeros] == '0') ++zeros;
    return command::textRight(text.get(), length - zeros);
}

runtime::OwnedByteSet hexTextToBytes(const char* const& text) {
    auto digits = command::removeBlanks(text);
    const auto length = command::textLength(digits.get());
    // Two digits per byte; an odd trailing digit is dropped, so five digits give two bytes.
    const auto count = runtime::truncateTowardZero(command::divide(length, digitsPerByte));
    auto bytes = command::zeroBytes(static_cast<std::int32_t>(count));
    for (std::int64_t k = 1; k <= count; ++k) {
        const double high = digitPosition(digits.c_str(), static_cast<std::int32_t>(2 * k - 1));
        const double low = digitPosition(digits.c_str(), static_cast<std::int32_t>(2 * k));
        // Positions are 1-based, so each is reduced by 1 to give the digit's value; the high digit
        // is scaled by hexBase and the low digit added.
        const auto value = runtime::truncateTowardZero((high - 1.0) * hexBase + (low - 1.0));
        // k is a 1-based element index into the byte set.
        auto* place = static_cast<std::uint8_t*>(runtime::elementAt(bytes.get(), k, 1, {hexTextToBytesRoutine, 1}));
        *place = static_cast<std::uint8_t>(value & 0xFF);
    }
    return bytes;
}

} // namespace links
