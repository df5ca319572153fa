// hexTextToBytes over any text, run against the headless runtime's library commands: the bytes
// are the digit pairs of the text without its blanks, and every block the conversion takes is
// given back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/finding.h"
#include "link/hex_text.h"
#include "support/headless_runtime.h"

using fuzzing::requireHolds;

namespace {

std::optional<int> digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// The bytes of a text made of uppercase digits and blanks; nothing for any other text.
std::optional<std::vector<std::uint8_t>> referenceBytes(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        if (!digitValue(c)) return std::nullopt;
        digits += c;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(*digitValue(digits[i]) * 16 + *digitValue(digits[i + 1])));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A text ends at its first zero byte; long texts add nothing but time.
    std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 512));
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    std::size_t nonBlank = 0;
    for (char c : text) nonBlank += c != ' ';

    testing_support::HeadlessRuntime runtime({}, {});
    {
        const char* const textPointer = text.c_str();
        const runtime::OwnedByteSet bytes = links::hexTextToBytes(textPointer);
        const auto* set = bytes.get();
        const std::size_t count = set ? set->count : 0;
        requireHolds(count == nonBlank / 2, "one byte per pair of non-blank characters");
        if (const auto expected = referenceBytes(text)) {
            std::vector<std::uint8_t> got;
            if (set) got.assign(runtime::byteSetData(set), runtime::byteSetData(set) + count);
            requireHolds(got == *expected, "digit pairs give their bytes, high digit first");
        }
    }
    requireHolds(runtime.liveBlocks() == 0, "every block taken is given back");
    return 0;
}
