// Malformed window-layout data: each fault is an error naming the field and its offset, and no
// input makes the reader look outside the bytes it was given.
#include <functional>

#include <gtest/gtest.h>

#include "image/window_layout_reader.h"
#include "image/window_layout_writer.h"
#include "layout_test_bytes.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

using namespace image;
using namespace layoutTest;

// Where things lie in the written layouts of the program's two windows.
struct FormData {
    // The full written layouts of both declared windows; `value()` throws if writing fails, so
    // every test here starts from data the writer accepted.
    Bytes bytes = writeWindowLayouts(ui::allWindows()).value();
    // The table is a 4-byte size word followed by 16 bytes for the two windows, so the main
    // window's block starts at 4 + 16 = 20.
    static constexpr std::size_t mainBlock = 20;
    // 20 + 16 = 36, which is 0x24, the offset the record-count messages name.
    static constexpr std::size_t recordCount = mainBlock + 16;
    // 20 + 20 = 40 (0x28); the body size counts the bytes after the block's 24-byte header.
    static constexpr std::size_t bodySize = mainBlock + 20;
    // After the 24-byte header come two runs of 21 words, and the record offsets are the second
    // run: 20 + 24 + 84 = 128. Record 1's offset is the word at 128 + 4.
    static constexpr std::size_t offsets = mainBlock + 24 + 4 * 21;
    // The records start after both 21-word runs: 20 + 24 + 168 = 212, which is 0xd4, where record
    // 0 (the window's own record) lies.
    static constexpr std::size_t area = mainBlock + 24 + 8 * 21;
    // The settings button 按钮6: the record after the window's own one.
    std::size_t button = area + writeUnitRecord(ui::mainWindowLayout().units[0]).value().size();
    // Whole record including its size word; the record has a 5-byte name, one binding and a 4-byte
    // caption.
    static constexpr std::size_t buttonSize = 152;
    // The binding-count word, counted from the record's first byte.
    static constexpr std::size_t buttonBindingCount = 88;
    // The caption-length word, which comes right after the 24-byte start of the button's property
    // block at 120.
    static constexpr std::size_t buttonCaptionLength = 144;
};

// `ASSERT_FALSE` only leaves this helper, so a read that wrongly succeeds skips the substring
// checks but still fails the test.
void expectErrorMentions(const std::expected<std::vector<Window>, std::string>& read,
                         const std::vector<std::string>& parts) {
    ASSERT_FALSE(read.has_value());
    for (const auto& part : parts)
        EXPECT_NE(read.error().find(part), std::string::npos) << read.error() << "\n  lacks: " << part;
}

// One way to damage the data: `what` labels the trace, `change` edits a copy in place, and each
// entry of `mentions` must appear in the error text.
struct Fault {
    const char* what;
    std::function<void(Bytes&)> change;
    std::vector<std::string> mentions;
};

// Every fault below is applied to the same valid data written from the declared windows, so every
// offset the messages name comes from the `FormData` constants.
TEST(WindowLayoutErrors, EachFaultNamesItsFieldAndOffset) {
    const FormData f;
    // Offset just past the last byte, named by every "runs past the data ending at" message.
    const std::string end = hex(f.bytes.size());
    // Prefix the reader puts before faults inside the settings button, which is record 1 of the
    // main window at `f.button`.
    const std::string button = "unit record 1 (unit " + hex(ui::mainWindow::按钮6.unitId) + ") at " + hex(f.button);
    // Worked cases: a table size of 12 is not a multiple of 8. 8 × 0x10000 = 524288 exceeds the
    // data. 8 × 0x20000000 = 2^32, which wraps to 0 in 32 bits, yet the error must still say the
    // records run past the block, so the product must not wrap. A body size of 0xfffffff0 near the
    // 32-bit limit must also fail rather than wrap an end offset.
    const std::vector<Fault> faults = {
        {"empty data", [](Bytes& b) { b.clear(); }, {"window table", "table size at 0x0", "ends at 0x0"}},
        {"table size not a multiple of 8",
         [](Bytes& b) { putU32(b, 0, 12); },
         {"table size 12 at 0x0", "multiple of 8"}},
        {"table running past the data",
         [](Bytes& b) { putU32(b, 0, 8 * 0x10000); },
         {"table size 524288 at 0x0 runs past the data ending at " + end}},
        {"8 * record count overflowing 32 bits",
         [](Bytes& b) { putU32(b, FormData::recordCount, 0x20000000); },
         {"window 0 (id 0x52010001) block at 0x14", "record count 536870912 at 0x24", "run past the window block"}},
        {"largest record count",
         [](Bytes& b) { putU32(b, FormData::recordCount, 0xffffffff); },
         {"record count 4294967295 at 0x24", "run past the window block"}},
        {"no records at all",
         [](Bytes& b) { putU32(b, FormData::recordCount, 0); },
         {"record count 0 at 0x24", "own record is missing"}},
        {"body size running past the data",
         [](Bytes& b) { putU32(b, FormData::bodySize, 0xfffffff0); },
         {"body size 4294967280 at 0x28 runs past the data ending at " + end}},
        {"record offset past the block",
         [](Bytes& b) { putU32(b, FormData::offsets + 4, 0x100000); },
         {"record offset 0x100000 of record 1 at " + hex(FormData::offsets + 4), "runs past the window block"}},
        {"record offset leaving a gap",
         [](Bytes& b) { putU32(b, FormData::offsets + 4, u32At(b, FormData::offsets + 4) + 4); },
         {"of record 1 at " + hex(FormData::offsets + 4), "not where the previous record ends"}},
        {"record size running past the block",
         [](Bytes& b) { putU32(b, FormData::area, 0x7fffffff); },
         {"unit record 0 (unit 0x6010000) at 0xd4", "record size 2147483647 at 0xd4 runs past the window block"}},
        {"name without its NUL",
         [&f](Bytes& b) { std::fill(b.begin() + f.button + 28, b.begin() + f.button + FormData::buttonSize, 0x41); },
         {button, "name at " + hex(f.button + 28) + " has no NUL before the record ends at " +
                      hex(f.button + FormData::buttonSize)}},
        {"caption length running past the property block",
         [&f](Bytes& b) { putU32(b, f.button + FormData::buttonCaptionLength, 300); },
         {button, "caption length 300 at " + hex(f.button + FormData::buttonCaptionLength) +
                      " runs past the property block ending at " + hex(f.button + FormData::buttonSize)}},
        {"binding count whose bytes overflow 32 bits",
         [&f](Bytes& b) { putU32(b, f.button + FormData::buttonBindingCount, 0x20000000); },
         {button, "binding count 536870912 at " + hex(f.button + FormData::buttonBindingCount)}},
        {"window's own record of another kind",
         [](Bytes& b) { putU32(b, FormData::area + 4, typeId::button); },
         {"unit record 0", "type id 0x1000b", "window's own record"}},
        {"bytes after the last window block",
         [](Bytes& b) {
             // Three bytes beyond the second window block; the message places them starting at the
             // old end of the data.
             b.insert(b.end(), {1, 2, 3});
         },
         {"3 bytes after the last window block, from " + end}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        // Each fault edits a fresh copy, so the faults never combine and each message is checked
        // on its own.
        Bytes changed = f.bytes;
        fault.change(changed);
        expectErrorMentions(readWindowLayouts(changed), fault.mentions);
    }
}

// A record of 按钮6's fixed part (name "x") followed by the given property bytes.
Bytes buttonRecordWith(std::uint32_t type, const Bytes& properties) {
    // The layout follows the stored settings button, but the name is 'x', NUL and one more byte (3
    // bytes instead of 7). Every later field therefore sits 4 bytes earlier: list length at 59,
    // binding count 0 at 84, and the property block at 108.
    Bytes b;
    appendU32(b, 0);
    appendU32(b, type);
    appendZeros(b, 20);
    appendBytes(b, {'x', 0, 0});
    appendZeros(b, 4 + 16 + 8);
    appendU32(b, 0);
    appendBytes(b, {4, 0, 0, 0, 0, 0, 0, 0, 0});
    appendZeros(b, 4);
    appendU32(b, 5);
    appendZeros(b, 4 + 4 + 20);
    b.insert(b.end(), properties.begin(), properties.end());
    // The size word counts every byte after itself; for an empty property list that is 108 - 4 =
    // 104.
    putU32(b, 0, static_cast<std::uint32_t>(b.size() - 4));
    return b;
}

TEST(WindowLayoutErrors, RecordFaultsNameTheFieldAtItsOffsetInTheData) {
    constexpr std::size_t base = 0x200; // where the record lies in the data, for messages
    // base + 108 = 0x26c, where the property block of a `buttonRecordWith` record starts.
    constexpr std::size_t blockAt = base + 4 + 4 + 20 + 3 + 4 + 16 + 8 + 4 + 8 + 1 + 4 + 4 + 4 + 4 + 20;
    // The size word 27 covers only the type, 20 reserved bytes and "abc". The record therefore
    // ends at 0x200 + 31 = 0x21f, with the name starting at 0x200 + 28 = 0x21c and no NUL inside.
    Bytes noNul;
    appendU32(noNul, 4 + 20 + 3);
    appendU32(noNul, typeId::label);
    appendZeros(noNul, 20);
    appendText(noNul, "abc");
    Bytes longList = buttonRecordWith(typeId::button, {});
    // Offset 59 is the list-length word; 4096 entries cannot fit in a record of 108 bytes.
    putU32(longList, 4 + 4 + 20 + 3 + 4 + 16 + 8, 0x1000);
    // Version 1, 16 bytes, then a font length of 60 at block offset 20, but only 20 bytes follow,
    // so the block ends at 44 of the 64 bytes the font needs.
    Bytes shortFont;
    appendU32(shortFont, 1);
    appendZeros(shortFont, 16);
    appendU32(shortFont, 60);
    appendZeros(shortFont, 20);
    const struct {
        const char* what;
        Bytes record;
        std::vector<std::string> mentions;
    } cases[] = {
        {"name without its NUL", noNul, {"name at 0x21c has no NUL before the record ends at 0x21f"}},
        {"list length running past the record",
         longList,
         {"list length 4096 at " + hex(base + 4 + 4 + 20 + 3 + 4 + 16 + 8) + " runs past the record"}},
        {"property block shorter than its version word",
         buttonRecordWith(typeId::button, {1, 0}),
         {"property block version at " + hex(blockAt) + " needs 4 bytes but the property block ends at " +
          hex(blockAt + 2)}},
        {"timer block without its interval",
         buttonRecordWith(typeId::timer, {1, 0, 0, 0}),
         {"interval at " + hex(blockAt + 4) + " needs 4 bytes"}},
        {"font block running past the property block",
         buttonRecordWith(typeId::button, shortFont),
         {"font block length 60 at " + hex(blockAt + 20) + " runs past the property block ending at " +
          hex(blockAt + shortFont.size())}},
        {"record size past the bytes given",
         Bytes{0x10, 0, 0, 0, 0},
         {"record size 16 at 0x200 runs past the data ending at 0x205"}},
    };
    // Each case is read as a lone record; the third argument only shifts the offsets the messages
    // report, which is why they start at 0x200.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = readUnitRecord(c.record, 0x16010100, base);
        ASSERT_FALSE(read.has_value());
        // Every record error, whatever its field, starts with the unit id and the record's own
        // offset.
        EXPECT_NE(read.error().find("unit record (unit 0x16010100) at 0x200: "), std::string::npos) << read.error();
        for (const auto& part : c.mentions)
            EXPECT_NE(read.error().find(part), std::string::npos) << read.error() << "\n  lacks: " << part;
    }
}

TEST(WindowLayoutErrors, EveryTruncationOfTheFormDataFails) {
    const Bytes data = writeWindowLayouts(ui::allWindows()).value();
    // Lengths run from 0 up to one short of the whole, so the empty input and the data missing
    // only its last byte are both covered.
    for (std::size_t length = 0; length < data.size(); ++length) {
        // A copy of exactly that length, so a read past it is caught by the sanitizers.
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        auto read = readWindowLayouts(cut);
        ASSERT_FALSE(read.has_value()) << "cut at " << length;
        // A failure must still say something; an empty message would pass the assertion above.
        ASSERT_FALSE(read.error().empty());
    }
}

// A record whose size word agrees with a cut inside its property block: the block itself is short.
TEST(WindowLayoutErrors, EveryCutInsideADecodedPropertyBlockFails) {
    for (const auto& window : ui::allWindows()) {
        for (const auto& unit : window.units) {
            // Units with no property block have nothing to cut inside.
            if (std::holds_alternative<std::monostate>(unit.properties)) continue;
            SCOPED_TRACE(hex(unit.unitId));
            const Bytes full = writeUnitRecord(unit).value();
            // The property block starts where the fixed part ends, and the fixed part's size
            // depends on the name length and the binding count.
            const std::size_t blockStart = fixedPartBytes(unit.name.size(), unit.bindings.size());
            // Starting at `blockStart + 1` leaves at least one block byte, because a record cut
            // exactly at `blockStart` reads as one with no block at all.
            for (std::size_t length = blockStart + 1; length < full.size(); ++length) {
                Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
                // For example, a cut at 130 bytes gets the size word 126, so the record-size check
                // passes and the error must come from decoding the block.
                putU32(cut, 0, static_cast<std::uint32_t>(length - 4));
                auto read = readUnitRecord(cut, unit.unitId);
                ASSERT_FALSE(read.has_value()) << "cut at " << length;
                EXPECT_NE(read.error().find("property block"), std::string::npos) << read.error();
            }
        }
    }
}

} // namespace
