// Reading and writing the window-layout data: the program's own windows byte for byte, the
// records with unusual contents, and blocks decoded from bytes laid out by hand.
#include <gtest/gtest.h>

#include "image/window_layout_reader.h"
#include "image/window_layout_writer.h"
#include "layout_test_bytes.h"
#include "ui/code_offsets.h"
#include "ui/layout_builder.h"
#include "ui/main_window_layout.h"
#include "ui/window_ids.h"

namespace {

using namespace image;
using namespace layoutTest;

// Written afresh for each test; `value()` throws if the declared windows cannot be written.
Bytes formData() { return writeWindowLayouts(ui::allWindows()).value(); }

// Throws with both ids instead of returning null, so a unit missing from the declared layout fails
// the test with a readable message.
const UnitRecord& declared(const std::vector<Window>& windows, std::uint32_t windowId, std::uint32_t unitId) {
    const Window* w = findWindow(windows, windowId);
    if (!w || !w->find(unitId)) throw std::runtime_error("no unit " + hex(unitId) + " in window " + hex(windowId));
    return *w->find(unitId);
}
const UnitRecord& declared(const std::vector<Window>& windows, runtime::ControlRef c) {
    return declared(windows, c.windowId, c.unitId);
}

// The record of unit with its property block replaced by the given bytes.
Bytes recordWith(UnitRecord unit, const Bytes& propertyBytes) {
    // Writing a unit with no block ends the record at its fixed part. The raw bytes appended next
    // therefore become the whole property block.
    unit.properties = std::monostate{};
    Bytes bytes = writeUnitRecord(unit).value();
    bytes.insert(bytes.end(), propertyBytes.begin(), propertyBytes.end());
    // The size word excludes its own 4 bytes, and it must be rewritten after the append or the
    // reader would stop at the old end.
    putU32(bytes, 0, static_cast<std::uint32_t>(bytes.size() - 4));
    return bytes;
}

// A minimal record whose type alone decides how its block is read; all other fields keep their
// defaults.
UnitRecord plainUnit(std::uint32_t type) {
    UnitRecord u;
    u.unitId = 0x16010100;
    u.typeId = type;
    u.name = "x";
    return u;
}

// The property block read back from a record built around the given bytes.
PropertyBlock readBlock(std::uint32_t type, const Bytes& propertyBytes) {
    // Throwing the reader's error makes a rejected hand-built block fail with its message instead
    // of a missing value.
    auto unit = readUnitRecord(recordWith(plainUnit(type), propertyBytes), 0x16010100);
    if (!unit) throw std::runtime_error(unit.error());
    return unit->properties;
}

// Length word 60, then five words, eight single bytes and a 32-byte face field, for 64 bytes in
// all; the length counts only the bytes after itself.
void appendFont(Bytes& b, std::int32_t height, std::string_view face) {
    appendU32(b, 60);
    appendU32(b, static_cast<std::uint32_t>(height));
    appendU32(b, 1);   // width
    appendU32(b, 2);   // escapement
    appendU32(b, 3);   // orientation
    appendU32(b, 700); // weight
    // Eight distinct bytes, so two swapped single-byte fields would show up in `expectFont`.
    appendBytes(b, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18});
    Bytes faceName(32, 0);
    // The rest of the face field stays zero, so a NUL follows any face shorter than 31 bytes.
    std::copy(face.begin(), face.end(), faceName.begin());
    faceName[31] = 0xee; // past the NUL, still kept
    b.insert(b.end(), faceName.begin(), faceName.end());
}

void expectFont(const std::optional<FontBlock>& font, std::int32_t height, std::string_view face) {
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->height, height);
    EXPECT_EQ(font->width, 1);
    EXPECT_EQ(font->escapement, 2);
    EXPECT_EQ(font->orientation, 3);
    EXPECT_EQ(font->weight, 700);
    EXPECT_EQ(
        (std::array<std::uint8_t, 8>{font->italic, font->underline, font->strikeOut, font->charSet, font->outPrecision,
                                     font->clipPrecision, font->quality, font->pitchAndFamily}),
        (std::array<std::uint8_t, 8>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    // The face compares equal even though byte 31 is 0xee, so `face()` stops at the first NUL
    // while `faceName` keeps all 32 bytes.
    EXPECT_EQ(font->face(), face);
    EXPECT_EQ(font->faceName[31], 0xee);
}

TEST(WindowLayoutRoundTrip, WritingThenReadingGivesTheDeclaredWindows) {
    auto read = readWindowLayouts(formData());
    ASSERT_TRUE(read.has_value()) << read.error();
    // Reading must rebuild every declared field, not only the ones the writer needs.
    EXPECT_EQ(*read, ui::allWindows());
}

TEST(WindowLayoutRoundTrip, ReadingThenWritingGivesTheSameBytes) {
    const Bytes data = formData();
    auto read = readWindowLayouts(data);
    ASSERT_TRUE(read.has_value()) << read.error();
    // The converse check: nothing in the program's own data is lost or normalised on reading.
    EXPECT_EQ(writeWindowLayouts(*read), data);
}

TEST(WindowLayoutRoundTrip, TheProgramsWindowsAreLaidOutAsTableThenBlocks) {
    const Bytes data = formData();
    // Table: size 16, the two window ids, their second values.
    EXPECT_EQ(u32At(data, 0), 16u);
    EXPECT_EQ(u32At(data, 4), ui::mainWindow::id);
    EXPECT_EQ(u32At(data, 8), ui::settingsWindow::id);
    EXPECT_EQ(u32At(data, 12), 0x0c15def0u);
    EXPECT_EQ(u32At(data, 16), 0x0c15de90u);
    // The main window's block: 21 records, and the settings window's block right after it.
    EXPECT_EQ(u32At(data, 36), 21u);
    // The main block is a 24-byte header plus the body size stored at 40, so the settings block
    // follows directly.
    const std::size_t settingsBlock = 20 + 24 + u32At(data, 40);
    EXPECT_EQ(u32At(data, settingsBlock), 0x06a5cfb0u);
    EXPECT_EQ(u32At(data, settingsBlock + 16), 12u);
    // The settings block's header plus its body reaches exactly the end of the data, so nothing
    // trails it.
    EXPECT_EQ(settingsBlock + 24 + u32At(data, settingsBlock + 20), data.size());
}

// Whatever a changed byte does, data the reader still accepts must be written back as it was:
// a field the reader drops or normalises shows up here.
TEST(WindowLayoutRoundTrip, AnyChangedByteThatStillReadsIsWrittenBackUnchanged) {
    const Bytes data = formData();
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Three trial values per byte; when the byte already holds one of them (for example 0),
        // that value is skipped.
        for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xff}, static_cast<std::uint8_t>(data[i] ^ 1)}) {
            if (value == data[i]) continue;
            Bytes changed = data;
            changed[i] = value;
            auto read = readWindowLayouts(changed);
            // A rejected change is fine; only data the reader accepts must write back byte for
            // byte.
            if (!read) continue;
            ++accepted;
            // `ASSERT` stops at the first byte that fails, which keeps the output to one message
            // instead of thousands.
            ASSERT_EQ(writeWindowLayouts(*read), changed) << "byte " << hex(i) << " set to " << int(value);
        }
    }
    // At most three changes are tried per byte, so this requires that more than a third of them
    // read successfully.
    EXPECT_GT(accepted, data.size()); // most bytes are values, not structure
}

struct RecordCase {
    const char* what;
    UnitRecord unit;
};

std::vector<RecordCase> unusualRecords() {
    std::vector<RecordCase> cases;

    // Every optional or reserved field is given a non-default value, so a writer that skipped or
    // zeroed any of them would fail the equality check.
    UnitRecord odd = plainUnit(typeId::label);
    odd.remark = "remark";
    odd.tag = "tag";
    odd.list = {1, 2, 3};
    odd.block = {};
    odd.tabIndex = 7;
    // The high bit is set, and the value must survive as an unsigned word.
    odd.flags = 0x80000007;
    // A negative coordinate must come back negative.
    odd.left = -5;
    odd.reserved.afterTypeId[19] = 9;
    odd.reserved.afterRemark = 1;
    odd.reserved.afterGeometry = {2, 3};
    odd.reserved.afterTag = 4;
    odd.reserved.afterBindings[0] = 5;
    cases.push_back({"reserved runs, list, block, remark and tag not as usual", odd});

    UnitRecord bound = plainUnit(typeId::button);
    // The first binding has handler 0, so a binding cannot be treated as absent just because its
    // handler is zero.
    bound.bindings = {{0, 0}, {3, 0x1234}};
    bound.properties = ButtonProperties{{5, 6, 7, 8}, ui::digitFont(-12), "caption"};
    cases.push_back({"two bindings, one to code offset 0; button with a font", bound});

    UnitRecord editBox = plainUnit(typeId::editBox);
    EditBoxProperties e;
    e.text = "12";
    editBox.properties = e;
    // The edit box's font stays unset, so the writer must be able to omit the font block.
    cases.push_back({"edit box without a font", editBox});

    UnitRecord label = plainUnit(typeId::label);
    LabelProperties l;
    l.text = "";
    label.properties = l;
    cases.push_back({"label without a font or text", label});

    UnitRecord timer = plainUnit(typeId::timer);
    timer.properties = TimerProperties{1000};
    cases.push_back({"timer with an interval", timer});

    UnitRecord raw = plainUnit(typeId::spinner);
    // There is no decoder for this kind, so its bytes must be kept as they are.
    raw.properties = RawProperties{{1, 0, 0, 0, 5, 0, 0, 0}};
    cases.push_back({"spinner with a block", raw});

    UnitRecord newer = plainUnit(typeId::label);
    // Version 3 is not the version the label decoder reads, so this block is also kept raw.
    newer.properties = RawProperties{{3, 0, 0, 0, 0xaa}};
    cases.push_back({"label block of another version", newer});
    return cases;
}

TEST(WindowLayoutRecords, UnusualRecordsSurviveTheRoundTrip) {
    for (const auto& c : unusualRecords()) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = writeUnitRecord(c.unit).value();
        auto read = readUnitRecord(bytes, c.unit.unitId);
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, c.unit);
        // Equal fields are not enough: the rewrite must also reproduce the exact bytes.
        EXPECT_EQ(writeUnitRecord(*read), bytes);
    }
}

// The record of the main window's settings button, field by field as the layout stores it.
Bytes settingsButtonRecord() {
    Bytes b;
    // Size word 0x94 = 148, the 152-byte record minus this word.
    appendBytes(b, {0x94, 0x00, 0x00, 0x00});
    // Type id 0x1000b, the value the error test writes as `typeId::button`.
    appendBytes(b, {0x0b, 0x00, 0x01, 0x00});
    appendZeros(b, 20);
    appendBytes(b, {0xb0, 0xb4, 0xc5, 0xa5, 0x36, 0x00}); // 按钮6
    // One more zero byte after the name and its NUL; in `buttonRecordWith` this is the third name
    // byte.
    appendBytes(b, {0x00});
    appendZeros(b, 4);
    appendBytes(b, {0xf8, 0, 0, 0, 0x98, 0, 0, 0, 0x50, 0, 0, 0, 0x20, 0, 0, 0});
    appendZeros(b, 8);
    // List-length word 0: the list is empty.
    appendZeros(b, 4);
    appendBytes(b, {0x04, 0, 0, 0, 0, 0, 0, 0});
    appendBytes(b, {0x00});
    appendZeros(b, 4);
    appendBytes(b, {0x05, 0, 0, 0});
    appendZeros(b, 4);
    // Binding count 1 at offset 88, which is `FormData::buttonBindingCount`.
    appendBytes(b, {0x01, 0, 0, 0});
    // One 8-byte binding; its second word is the handler checked against
    // `codeOffset::settingsButton` below.
    appendBytes(b, {0, 0, 0, 0, 0xf4, 0x1c, 0, 0});
    // The 20 bytes that close the fixed part, so the property block starts at offset 120.
    appendZeros(b, 20);
    // The button block's first 24 bytes, starting with version 1; the caption length follows at
    // 144.
    appendBytes(b, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    appendBytes(b, {0x04, 0, 0, 0, 0xc9, 0xe8, 0xd6, 0xc3}); // 设置
    return b;
}

TEST(WindowLayoutRecords, SettingsButtonIsWrittenAsTheLayoutStoresIt) {
    const Bytes expected = settingsButtonRecord();
    ASSERT_EQ(expected.size(), 152u);
    const auto windows = ui::allWindows();
    const UnitRecord& button = declared(windows, ui::mainWindow::按钮6);
    EXPECT_EQ(writeUnitRecord(button), expected);

    auto read = readUnitRecord(expected, ui::mainWindow::按钮6.unitId);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, button);
    ASSERT_EQ(read->bindings.size(), 1u);
    EXPECT_EQ(read->bindings[0].handler, ui::codeOffset::settingsButton);

    // It is the main window's second record, right after the window's own one.
    const Bytes data = formData();
    // 20 + 24 + 168 = 212, where the main window's records begin.
    const std::size_t areaStart = 20 + 24 + 8 * 21;
    // Record 1's offset is taken from the table in the block, relative to where the records begin.
    const std::size_t start = areaStart + u32At(data, 20 + 24 + 4 * 21 + 4);
    // Guards the slice below against running off the data if the offset is wrong.
    ASSERT_LE(start + expected.size(), data.size());
    EXPECT_EQ(Bytes(data.begin() + start, data.begin() + start + expected.size()), expected);
}

TEST(WindowLayoutRecords, SettingsWindowCaptionIsEightBytes) {
    const auto windows = ui::allWindows();
    const Bytes bytes =
        writeUnitRecord(declared(windows, ui::settingsWindow::self.windowId, ui::settingsWindow::self.unitId)).value();
    // The window's block starts after the fixed part; its caption at 92, then the trailer word.
    const std::size_t block = fixedPartBytes(0, 0);
    // 92 bytes of leading words, then the caption length, 8 caption bytes and the trailer word.
    ASSERT_EQ(bytes.size(), block + 92 + 4 + 8 + 4);
    EXPECT_EQ(u32At(bytes, 0), bytes.size() - 4);
    // The window block's version word is 6, the same first word the hand-built window block below
    // uses.
    EXPECT_EQ(u32At(bytes, block), 6u);
    EXPECT_EQ(u32At(bytes, block + 92), 8u);
    // GBK stores each of the four characters in 2 bytes, hence the caption length of 8.
    EXPECT_EQ(std::string(bytes.begin() + block + 96, bytes.begin() + block + 104), ui::gbk("设置时间"));

    auto read = readWindowLayouts(formData());
    ASSERT_TRUE(read.has_value()) << read.error();
    const auto* self = std::get_if<WindowProperties>(&findWindow(*read, ui::settingsWindow::id)->self().properties);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->caption, ui::gbk("设置时间"));
}

TEST(WindowLayoutRecords, RecordsWithoutPropertiesEndAfterTheReservedRun) {
    const auto declaredWindows = ui::allWindows();
    auto read = readWindowLayouts(formData());
    ASSERT_TRUE(read.has_value()) << read.error();
    namespace m = ui::mainWindow;
    namespace s = ui::settingsWindow;
    // Each of these units is declared without a property block.
    for (runtime::ControlRef c :
         {m::编辑框1, m::标签1, m::时钟1, m::时钟2, s::调节器1, s::调节器2, s::调节器3, s::调节器4, s::调节器5}) {
        const UnitRecord& unit = declared(declaredWindows, c);
        SCOPED_TRACE(unit.name);
        const Bytes bytes = writeUnitRecord(unit).value();
        // The written record must end exactly at its fixed part, with no empty block.
        EXPECT_EQ(bytes.size(), fixedPartBytes(unit.name.size(), unit.bindings.size()));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(declared(*read, c).properties));
    }
    // The transmission timer does store a block, with interval 0.
    const auto* timer = std::get_if<TimerProperties>(&declared(*read, m::时钟3).properties);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval, 0u);
}

TEST(WindowLayoutRecords, BindingToCodeOffsetZeroIsARealBinding) {
    const auto windows = ui::allWindows();
    const UnitRecord& bound = declared(windows, ui::mainWindow::按钮1);
    // With no bindings the fixed part ends in the count word plus 20 reserved bytes, so the count
    // lies 24 bytes before its end. For the settings button: 112 - 24 = 88.
    const std::size_t countAt = fixedPartBytes(bound.name.size(), 0) - 24;
    const Bytes bytes = writeUnitRecord(bound).value();
    EXPECT_EQ(u32At(bytes, countAt), 1u);
    // A binding is two words; the handler is the second, at `countAt + 8`.
    EXPECT_EQ(u32At(bytes, countAt + 8), 0u); // the handler offset

    UnitRecord unbound = bound;
    unbound.bindings.clear();
    // Only the count tells a binding apart from none, since a handler of 0 looks the same as zero
    // bytes.
    EXPECT_EQ(u32At(writeUnitRecord(unbound).value(), countAt), 0u);

    auto read = readWindowLayouts(formData());
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(declared(*read, ui::mainWindow::按钮1).bindings,
              (std::vector<Binding>{{0, ui::codeOffset::gameClockReset}}));
    // This confirms the binding read above really targets offset 0.
    EXPECT_EQ(ui::codeOffset::gameClockReset, 0u);
}

TEST(WindowLayoutBlocks, LabelFieldsAreReadAtTheirOffsets) {
    Bytes b;
    appendU32(b, 2);
    // Each field gets its own values, grouped by tens digit, so an off-by-one offset would show as
    // a wrong value.
    for (std::uint32_t v :
         {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x53, 0x61, 0x62, 0x63})
        appendU32(b, v);
    // The version word plus 16 words: 4 + 64 = 68, where the font block begins.
    ASSERT_EQ(b.size(), 68u);
    appendFont(b, -16, "DigifaceWide");
    appendU32(b, 0x71);
    appendU32(b, 1);
    appendText(b, "0");
    appendU32(b, 0x81);
    appendU32(b, 0x82);
    // 68 + 64 font bytes + 4 colour + 4 length = 140, then 1 text byte and the 8-byte trailer.
    ASSERT_EQ(b.size(), 140u + 1 + 8);

    const PropertyBlock read = readBlock(typeId::label, b);
    const auto* p = std::get_if<LabelProperties>(&read);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->codes1, (std::array<std::uint32_t, 3>{0x11, 0x12, 0x13}));
    EXPECT_EQ(p->colours1, (std::array<std::uint32_t, 3>{0x21, 0x22, 0x23}));
    EXPECT_EQ(p->code2, 0x31u);
    EXPECT_EQ(p->background, 0x32u);
    EXPECT_EQ(p->codes3, (std::array<std::uint32_t, 2>{0x41, 0x42}));
    EXPECT_EQ(p->colours2, (std::array<std::uint32_t, 3>{0x51, 0x52, 0x53}));
    EXPECT_EQ(p->codes4, (std::array<std::uint32_t, 3>{0x61, 0x62, 0x63}));
    expectFont(p->font, -16, "DigifaceWide");
    EXPECT_EQ(p->textColour, 0x71u);
    EXPECT_EQ(p->text, "0");
    EXPECT_EQ(p->trailer, (std::array<std::uint32_t, 2>{0x81, 0x82}));
}

TEST(WindowLayoutBlocks, EditBoxFieldsAreReadAtTheirUnalignedOffsets) {
    Bytes b;
    appendU32(b, 2);
    for (std::uint32_t v : {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26}) appendU32(b, v);
    // Two bytes that make up the password character, read little-endian as 0x012a; they put every
    // later word on an offset that is not a multiple of 4.
    appendBytes(b, {0x2a, 0x01});
    for (std::uint32_t v : {0x31, 0x32, 0x33, 0x34, 0x35, 0x36}) appendU32(b, v);
    // 40 + 2 + 24 = 66, so the font block starts at an unaligned offset.
    ASSERT_EQ(b.size(), 66u);
    appendFont(b, -20, "Face");
    ASSERT_EQ(b.size(), 130u);
    appendU32(b, 2);
    appendText(b, "42");
    appendU32(b, 0x81);
    appendU32(b, 0x82);

    const PropertyBlock read = readBlock(typeId::editBox, b);
    const auto* p = std::get_if<EditBoxProperties>(&read);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->code1, 0x11u);
    EXPECT_EQ(p->textColour, 0x12u);
    EXPECT_EQ(p->background, 0x13u);
    EXPECT_EQ(p->codes2, (std::array<std::uint32_t, 6>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26}));
    EXPECT_EQ(p->passwordChar, 0x012a);
    EXPECT_EQ(p->codes3, (std::array<std::uint32_t, 6>{0x31, 0x32, 0x33, 0x34, 0x35, 0x36}));
    expectFont(p->font, -20, "Face");
    EXPECT_EQ(p->text, "42");
    EXPECT_EQ(p->trailer, (std::array<std::uint32_t, 2>{0x81, 0x82}));
}

TEST(WindowLayoutBlocks, WindowAndTransparentLabelFieldsAreReadAtTheirOffsets) {
    Bytes w;
    // The version word 6 is followed by 22 words holding 0x107 to 0x11c, so each field's value
    // gives its position: the three named words, then 19 style codes.
    for (std::uint32_t v = 6; v < 6 + 23; ++v) appendU32(w, v == 6 ? 6 : 0x100 + v);
    ASSERT_EQ(w.size(), 92u);
    appendU32(w, 2);
    appendText(w, "ab");
    appendU32(w, 0x77);
    const PropertyBlock readWindow = readBlock(typeId::window, w);
    const auto* window = std::get_if<WindowProperties>(&readWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->styleCode1, 0x107u);
    EXPECT_EQ(window->styleCode2, 0x108u);
    EXPECT_EQ(window->background, 0x109u);
    EXPECT_EQ(window->styleCodes3to21.front(), 0x10au);
    EXPECT_EQ(window->styleCodes3to21.back(), 0x11cu);
    EXPECT_EQ(window->caption, "ab");
    EXPECT_EQ(window->trailer, 0x77u);

    Bytes t;
    // A transparent label block of version 1 is six words and a caption, with no trailer word.
    appendU32(t, 1);
    for (std::uint32_t v : {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}) appendU32(t, v);
    appendU32(t, 3);
    appendText(t, "abc");
    const PropertyBlock readLabel = readBlock(typeId::transparentLabel, t);
    const auto* label = std::get_if<TransparentLabelProperties>(&readLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->codes, (std::array<std::uint32_t, 6>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16}));
    EXPECT_EQ(label->caption, "abc");
}

// Blocks whose shape the reader does not decode are kept whole.
TEST(WindowLayoutBlocks, UndecodedBlocksAreKeptWhole) {
    const UnitRecord display = declared(ui::allWindows(), ui::mainWindow::节分);
    Bytes label = writeUnitRecord(display).value();
    // Stripping the fixed part leaves just this label's stored property block, which decodes (see
    // the last check) and is the base for the first case.
    label.erase(label.begin(), label.begin() + static_cast<std::ptrdiff_t>(fixedPartBytes(display.name.size(), 0)));

    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
    };
    Bytes trailing = label;
    // Four extra bytes after the last label field make the block longer than the decoder accounts
    // for.
    appendBytes(trailing, {1, 2, 3, 4});
    Bytes otherFont;
    appendU32(otherFont, 1);
    for (int i = 0; i < 4; ++i) appendU32(otherFont, 0);
    // The font length word at block offset 20 says 2 bytes instead of 60.
    appendU32(otherFont, 2); // font block of 2 bytes
    appendBytes(otherFont, {0xaa, 0xbb});
    appendU32(otherFont, 0);
    Bytes windowV5;
    appendU32(windowV5, 5);
    appendU32(windowV5, 0);
    Bytes unknownKind;
    // The block looks like a timer block, but type 0x30020 has no decoder.
    appendU32(unknownKind, 1);
    appendU32(unknownKind, 0);
    const Case cases[] = {
        {"label block with bytes after its last field", typeId::label, trailing},
        {"button block whose font block is not 60 bytes", typeId::button, otherFont},
        {"window block of version 5", typeId::window, windowV5},
        {"timer-shaped block of a kind with no decoder", 0x30020, unknownKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PropertyBlock read = readBlock(c.type, c.bytes);
        const auto* raw = std::get_if<RawProperties>(&read);
        ASSERT_NE(raw, nullptr);
        // Raw bytes must match exactly, with nothing stripped or padded.
        EXPECT_EQ(raw->bytes, c.bytes);
    }
    // The unchanged label block decodes normally, so each raw result above comes from the change
    // made for that case.
    EXPECT_TRUE(std::holds_alternative<LabelProperties>(readBlock(typeId::label, label)));
}

} // namespace
