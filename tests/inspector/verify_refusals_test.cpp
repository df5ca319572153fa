// The console's own image with one field damaged: the runtime's loader and `korvane-image verify`
// refuse it alike, with the same message naming the field and where it lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/routine_table.h"
#include "app/embedded_program.h"
#include "corelib/program_loader.h"
#include "image/image_bytes.h"
#include "image/program_image.h"
#include "image/window_layout_reader.h"
#include "reports.h"
#include "ui/code_offsets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using image::imageBytes::hex;

// Stores value as its two's-complement 32 bits, lowest byte first, so -1 becomes ff ff ff ff; at()
// throws if the four bytes run past the end.
void putI32(Bytes& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// Where the fields of the embedded image lie.
struct Places {
    // Intact copy of the embedded image; each case damages its own copy of it.
    Bytes bytes;
    // Offsets in the whole image where the form and code sections' data start.
    std::size_t formData = 0;
    std::size_t codeData = 0;
    std::size_t firstLibraryName = 0;  // where "corelib" is stored in the library list
    image::GeometryOffsets geometryAt; // within the form section's data
    // One entry per DLL command in the order the image declares them, searched by dllIndex.
    std::vector<image::DllCommandNames> dll;

    Places() {
        const auto embedded = app::embeddedImage();
        bytes.assign(embedded.begin(), embedded.end());
        // Reading must succeed or every offset below would mean nothing; the throw makes places()
        // fail instead.
        auto program = image::readProgramImage(bytes);
        if (!program) throw std::runtime_error(program.error());
        const auto* form = program->findSection("form");
        formData = form->dataOffset;
        codeData = program->findSection("code")->dataOffset;
        const std::string name = "corelib";
        // The name must occur exactly once, so overwriting its first byte can only hit the library
        // list.
        const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        if (at == bytes.end() || std::search(at + 1, bytes.end(), name.begin(), name.end()) != bytes.end())
            throw std::runtime_error("\"corelib\" is not stored exactly once");
        firstLibraryName = static_cast<std::size_t>(at - bytes.begin());
        // Fills geometryAt with where each unit's geometry lies inside the form data.
        if (!image::readWindowLayouts(form->data, &geometryAt)) throw std::runtime_error("form unreadable");
        dll = *program->dllCommandNames();
    }
    // Field 0 left, 1 top, 2 width, 3 height of a unit, in form data and in the image.
    std::size_t inForm(std::size_t window, std::size_t unit, int field) const {
        // Each field is a 32-bit integer, so field 2, the width, sits 8 bytes after the unit's
        // first field; add formData to reach it in the whole image.
        return geometryAt.at(window).at(unit) + 4 * static_cast<std::size_t>(field);
    }
    std::size_t dllIndex(const std::string& function) const {
        for (std::size_t i = 0; i < dll.size(); ++i)
            if (dll[i].function == function) return i;
        // An unknown name throws rather than return an index past the list.
        throw std::runtime_error("no DLL command " + function);
    }
};

const Places& places() {
    // Built once on the first call, then shared by every case; cases copy p.bytes and never change
    // it.
    static const Places p;
    return p;
}

struct Damage {
    const char* name;
    std::function<void(Bytes&, const Places&)> change;
    // Substrings that must each appear in the message; they depend on places, so they are computed
    // when the case runs.
    std::function<std::vector<std::string>(const Places&)> mustSay;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Writes value into one geometry field and expects the message to name the form section's offset,
// the unit's record number, and text with the field's offset in the form data followed by a colon.
Damage geometry(const char* name, std::size_t window, std::size_t unit, int field, std::int32_t value,
                const std::string& text) {
    return {name, [=](Bytes& b, const Places& p) { putI32(b, p.formData + p.inForm(window, unit, field), value); },
            [=](const Places& p) {
                return std::vector<std::string>{"form section at " + hex(p.formData),
                                                "unit record " + std::to_string(unit),
                                                text + " at " + hex(p.inForm(window, unit, field)) + ":"};
            }};
}

class DamagedImage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, IsRefusedByLoaderAndVerifyAlike) {
    const auto& p = places();
    // Guards that a refusal below comes from the damage, not from an image that was already
    // unreadable.
    ASSERT_TRUE(inspector::verify(p.bytes)) << "the undamaged image must pass";
    Bytes bytes = p.bytes;
    GetParam().change(bytes, p);

    // Both run before either assertion so the two results can be compared.
    const auto verified = inspector::verify(bytes);
    const auto loaded = corelib::loadProgram(bytes, app::routineTable, nullptr);
    ASSERT_FALSE(verified);
    ASSERT_FALSE(loaded);
    // Identical text shows the loader and verify share one check.
    EXPECT_EQ(verified.error(), loaded.error()) << "one check, one message";
    for (const auto& part : GetParam().mustSay(p))
        EXPECT_NE(verified.error().find(part), std::string::npos) << verified.error() << "\n  lacks: " << part;
}

// Each limit is one past a value ShowableEdge keeps: width 16385 against 16384, left -32769
// against -32768, and a window's width -1 or height 0 against width 1, while a control may have
// size 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedImage,
    ::testing::Values(
        geometry("mainWindowWidthMinusOne", 0, 0, 2, -1, "width -1"),
        geometry("mainWindowHeightZero", 0, 0, 3, 0, "height 0"),
        geometry("mainWindowWiderThanAnyScreen", 0, 0, 2, 16385, "width 16385"),
        geometry("settingsWindowFarLeft", 1, 0, 0, -32769, "left -32769"),
        geometry("settingsWindowFarDown", 1, 0, 1, 0x01000000, "top 16777216"),
        geometry("controlOfNegativeHeight", 0, 3, 3, -42, "height -42"),
        geometry("controlOfAbsurdWidth", 1, 2, 2, 0x7fffffff, "width 2147483647"),
        Damage{"writeFileTurnedIntoReadFile",
               [](Bytes& b, const Places& p) {
                   // The function-name offsets follow the library-name offsets in the header.
                   const std::size_t n = p.dll.size();
                   // Command i's name offset lies at fixedHeaderSize + 4 * (n + i); with, say,
                   // ReadFile at 1 and WriteFile at 3, four bytes are copied from slot n + 1 over
                   // slot n + 3.
                   const auto from = image::fixedHeaderSize + 4 * (n + p.dllIndex("ReadFile"));
                   const auto to = image::fixedHeaderSize + 4 * (n + p.dllIndex("WriteFile"));
                   std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), 4,
                               b.begin() + static_cast<std::ptrdiff_t>(to));
               },
               [](const Places& p) {
                   // The message names whichever of the two commands comes later as the one that
                   // repeats the earlier one's name.
                   const auto later = std::max(p.dllIndex("ReadFile"), p.dllIndex("WriteFile"));
                   const auto earlier = std::min(p.dllIndex("ReadFile"), p.dllIndex("WriteFile"));
                   return std::vector<std::string>{
                       "DLL command " + std::to_string(later),
                       "function name offset at " + hex(image::fixedHeaderSize + 4 * (p.dll.size() + later)),
                       "declares \"ReadFile\"", "as DLL command " + std::to_string(earlier) + " does"};
               }},
        // What the loader checked and verify used to skip.
        Damage{
            "firstLibraryIsNotCorelib", [](Bytes& b, const Places& p) { b.at(p.firstLibraryName) = 'k'; },
            [](const Places&) { return std::vector<std::string>{"library list: the first library must be corelib"}; }},
        Damage{"clickHandlerRecordSaysItTakesAStep",
               [](Bytes& b, const Places& p) { putI32(b, p.codeData + ui::codeOffset::settingsButton + 8, 1); },
               [](const Places&) {
                   // Setting the 32-bit field 8 bytes into the record at the settings button's
                   // code offset to 1 must make the binding check see a routine taking a step.
                   return std::vector<std::string>{"binding: code offset " + hex(ui::codeOffset::settingsButton) +
                                                   " is a routine taking a step, not a routine without arguments"};
               }},
        Damage{"entryRoutineRecordWiped",
               [](Bytes& b, const Places& p) { putI32(b, p.codeData + ui::codeOffset::entry, 0); },
               [](const Places&) {
                   // Zeroing the first four bytes at the entry routine's code offset leaves no
                   // routine record there, and the message names that offset.
                   return std::vector<std::string>{"entry routine (0x3c): code offset " + hex(ui::codeOffset::entry) +
                                                   ": no routine record there"};
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Edges that a screen can show are kept.
struct Kept {
    const char* name;
    std::size_t window, unit;
    int field;
    std::int32_t value;
};

void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class ShowableEdge : public ::testing::TestWithParam<Kept> {};

// Uses EXPECT so a kept value refused by either check is reported for both.
TEST_P(ShowableEdge, PassesLoaderAndVerify) {
    const auto& p = places();
    Bytes bytes = p.bytes;
    const auto& k = GetParam();
    putI32(bytes, p.formData + p.inForm(k.window, k.unit, k.field), k.value);
    const auto verified = inspector::verify(bytes);
    EXPECT_TRUE(verified) << verified.error();
    const auto loaded = corelib::loadProgram(bytes, app::routineTable, nullptr);
    EXPECT_TRUE(loaded) << loaded.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowableEdge,
                         ::testing::Values(Kept{"windowOnePixelWide", 0, 0, 2, 1},
                                           Kept{"windowAsLargeAsAllowed", 0, 0, 3, 16384},
                                           Kept{"windowPartlyLeftOfTheScreen", 1, 0, 0, -32768},
                                           Kept{"controlOfNoSize", 0, 3, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
