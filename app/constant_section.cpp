/*
 * Lays out the constant section byte by byte at the fixed offsets in constOffset. Packer appends
 * to a growing vector, and at() aborts the build whenever the current size differs from the offset
 * a constant is meant to start at. Texts are NUL-terminated, words are 32-bit little-endian,
 * numbers are the IEEE bit pattern with the low word first, and byte sets are a word 1, a length
 * word, then the bytes. Besides the bytes, it returns a fixup for each method-table word and, per
 * DLL command, the offsets of its library and function names.
 */
#include "constant_section.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "clock/clock_fields.h"
#include "link/frame.h"
#include "link/hex_text.h"
#include "serial/dll_commands.h"
#include "serial/serial_port.h"
#include "serial/transmission_button.h"

namespace app {
namespace {

class Packer {
public:
    // Each constant must land where the code expects it; a drift is a build defect.
    void at(std::uint32_t offset) {
        // Example: "10" at 0x00 takes three bytes with its NUL, so the next constant must start at
        // 0x03.
        if (data.size() != offset) {
            std::fprintf(stderr, "constant section: expected offset 0x%X, at 0x%zX\n", offset, data.size());
            std::abort();
        }
    }
    // Returns the offset where the text begins, so callers can record it before the next append
    // moves the end.
    std::uint32_t text(std::string_view t) {
        const auto offset = static_cast<std::uint32_t>(data.size());
        data.insert(data.end(), t.begin(), t.end());
        data.push_back(0);
        return offset;
    }
    void word(std::uint32_t w) {
        // Least significant byte first: 0x12345678 is written as 78 56 34 12.
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    void number(double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        word(static_cast<std::uint32_t>(bits));
        word(static_cast<std::uint32_t>(bits >> 32));
    }
    // Example: byteSet("") writes eight bytes (01 00 00 00, 00 00 00 00), which is why two follows
    // emptyByteSet at 0x3B + 8 = 0x43.
    void byteSet(std::string_view bytes) {
        word(1);
        word(static_cast<std::uint32_t>(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> data;
};

} // namespace

ConstantSection buildConstantSection(const std::array<std::uint32_t, 9>& methodOffsets) {
    namespace o = constOffset;
    Packer p;
    ConstantSection section;
    p.at(o::ten), p.text(clocks::text::ten);
    p.at(o::one), p.text(clocks::text::one);
    // One stored "0" serves the clock fields and the frame's field padding.
    static_assert(std::string_view(clocks::text::zero) == links::frameText::fieldPadding);
    p.at(o::zero), p.text(clocks::text::zero);
    // The empty text is a single NUL byte, so oneDouble follows at 0x08.
    p.at(o::emptyText), p.text("");
    p.at(o::oneDouble), p.number(clocks::countStep);
    p.at(o::fiftyNine), p.text(clocks::text::fiftyNine);
    p.at(o::nine), p.text(clocks::text::nine);
    p.at(o::stop), p.text(serial::captionStop);
    p.at(o::start), p.text(serial::captionStart);
    p.at(o::frameSuffix), p.text(links::frameText::suffix);
    p.at(o::blank), p.text(links::frameText::separator);
    p.at(o::framePrefix), p.text(links::frameText::prefix);
    p.at(o::sixteen), p.number(links::hexBase);
    p.at(o::emptyByteSet), p.byteSet("");
    p.at(o::two), p.number(links::digitsPerByte);
    p.at(o::hexDigits), p.byteSet(links::hexDigits);
    p.at(o::com), p.text(serial::portPrefix);
    p.at(o::fourteen), p.text(clocks::text::fourteen);
    p.at(o::twentyFour), p.text(clocks::text::twentyFour);
    p.at(o::methodTable);
    for (std::uint32_t slot = 0; slot < methodOffsets.size(); ++slot) {
        // A fixup packs the word's offset above three low bits holding kind 3; slot 0 gives (0x6D
        // << 3) | 3 = 0x36B. Nine words span 0x24 bytes, ending at devicePrefix 0x91.
        section.fixups.push_back(((o::methodTable + 4 * slot) << 3) | 3);
        p.word(methodOffsets[slot]);
    }
    p.at(o::devicePrefix), p.text(serial::devicePrefix);
    p.at(o::portTimeouts);
    // Length word is the array's byte size; four words make 16, so 0x96 + 8 + 16 lands on dllTexts
    // 0xAE.
    p.word(1), p.word(sizeof serial::portTimeouts); // a byte set of the four words
    for (const auto timeout : serial::portTimeouts) p.word(timeout);

    // Each library spelling and each function name is stored once and shared.
    p.at(o::dllTexts);
    const auto commands = serial::dllCommandTable();
    // Linear search keeps the first offset of each library name, so a library shared by several
    // commands is written once.
    std::vector<std::pair<std::string_view, std::uint32_t>> libraries;
    for (const auto& c : commands) {
        bool seen = false;
        for (const auto& [name, offset] : libraries) seen = seen || name == c.library;
        if (!seen) libraries.emplace_back(c.library, p.text(c.library));
    }
    // Function names are written only after every library name and are not deduplicated; each
    // command gets the library offset recorded above.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        for (const auto& [name, offset] : libraries)
            if (name == commands[i].library) section.dllLibraryOffsets[i] = offset;
        section.dllFunctionOffsets[i] = p.text(commands[i].function);
    }
    // Checks that the whole section ends exactly at 0x12C.
    p.at(o::size);
    section.data = std::move(p.data);
    return section;
}

} // namespace app
