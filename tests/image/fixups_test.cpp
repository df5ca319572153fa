/*
 * Tests loadSections, applyFixups and listFixups on a small three-section program image.
 * loadSections checks the fixups, the reloc places and the sizes, then returns zero-filled copies
 * at each section's loaded size. applyFixups checks everything it is given before changing any
 * byte. It then adds each kind's base, modulo 2^32, at each fixup place, and passes the
 * reloc-group places through the translation callbacks. listFixups decodes the same entries and
 * places for listing.
 */
#include "image/fixups.h"
#include "image/image_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using image::imageBytes::loadU32;
using image::imageBytes::storeU32;
using Bytes = std::vector<std::uint8_t>;

// The low three bits hold the kind and the rest hold the offset. For example, entry(37, 3) = 37*8
// + 3 = 0x12b, the entry named in a later error message. A 32-bit entry leaves 29 bits for the
// offset, so at most 0x1fffffff.
constexpr std::uint32_t entry(std::uint32_t offset, std::uint32_t kind) { return offset << 3 | kind; }

// Starting from 0xee makes bytes beside a stored word distinct from both the zero fill and the
// written values. Words may start at odd offsets such as 5 and 37.
Bytes withWords(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
    Bytes bytes(size, 0xee);
    for (auto [offset, value] : words) storeU32(bytes, offset, value);
    return bytes;
}

// A small image: a const, a code section whose loaded size exceeds its stored bytes, and var.
class SmallImage : public testing::Test {
protected:
    image::ProgramImage model;
    image::RelocGroups groups;

    // const is 16 bytes, with a kind-3 fixup at offset 5. code stores 0x30 bytes of its 0x40
    // loaded bytes, with fixups of kinds 0, 1, 2 and 3 at offsets 0, 4, 8 and 37. var has no
    // stored bytes and loads as 8.
    SmallImage() {
        model.sections = {
            {.name = "const", .loadedSize = 16, .data = withWords(16, {{5, 0x30}}), .fixups = {entry(5, 3)}},
            {.name = "code",
             .flags = 5,
             .loadedSize = 0x40,
             .data = withWords(0x30, {{0, 0x24},
                                      {4, 0x10},
                                      {8, 4},
                                      {16, 0x52010001},
                                      {20, 0x52010001},
                                      {24, 5},
                                      {28, 0x10001},
                                      {32, 0x77},
                                      {37, 0x20}}),
             .fixups = {entry(0, 0), entry(4, 1), entry(8, 2), entry(37, 3)}},
            {.name = "var", .flags = 0x13, .loadedSize = 8, .hasStoredData = false},
        };
        // Four reloc groups of code offsets. The tests below show group 1 feeding the identifier
        // translation, group 2 dllCommand, and group 4 typeTag, while group 3 has no translation.
        groups.groups = {{{16, 20}, {24}, {32}, {28}}};
    }

    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. On
    // failure the test is marked failed and the caller gets empty sections.
    image::LoadedSections load() {
        auto loaded = image::loadSections(model, groups);
        EXPECT_TRUE(loaded) << loaded.error();
        return loaded ? *loaded : image::LoadedSections{};
    }
};

// Exactly one copy per section. var is all zeros, and code matches its stored 0x30 bytes and is
// zero from there to 0x40.
TEST_F(SmallImage, loadedCopiesHaveTheLoadedSizeAndZeroFill) {
    image::LoadedSections loaded = load();
    ASSERT_EQ(loaded.data.size(), 3u);
    EXPECT_EQ(loaded.data["var"], Bytes(8, 0));
    const Bytes& code = loaded.data["code"];
    ASSERT_EQ(code.size(), 0x40u);
    EXPECT_TRUE(std::equal(code.begin(), code.begin() + 0x30, model.sections[1].data.begin()));
    EXPECT_EQ(Bytes(code.begin() + 0x30, code.end()), Bytes(0x10, 0));
}

// Kinds 0 to 3 add the serviceTable, constData, varData and codeData bases. For example, 0x24 +
// 0xfffffff0 = 0x100000014, which keeps 0x14. With no translations, the reloc places keep their
// values.
TEST_F(SmallImage, eachKindAddsItsBaseModulo2To32) {
    image::LoadedSections loaded = load();
    const image::FixupBases bases{
        .serviceTable = 0xfffffff0, .constData = 0x00401000, .varData = 0xffffffff, .codeData = 0x80000000};
    ASSERT_TRUE(image::applyFixups(model, groups, loaded, bases, {}));

    struct Place {
        const char* section;
        std::size_t offset;
        std::uint32_t value;
    };
    const Place places[] = {
        {"code", 0, 0x14},        // 0x24 + 0xfffffff0 wraps
        {"code", 4, 0x00401010},  // const
        {"code", 8, 3},           // 4 + 0xffffffff wraps
        {"code", 37, 0x80000020}, // code, at an odd offset
        {"const", 5, 0x80000030}, // the method table's kind-3 place
        {"code", 16, 0x52010001}, // untouched: no translation given
        {"code", 28, 0x10001},
    };
    for (const Place& place : places)
        EXPECT_EQ(loadU32(loaded.data[place.section], place.offset), place.value)
            << place.section << " at " << place.offset;
    // Bytes next to the places keep their values.
    EXPECT_EQ(loaded.data["code"][36], 0xee);
    EXPECT_EQ(loaded.data["code"][41], 0xee);
    EXPECT_EQ(loaded.data["const"][4], 0xee);
    EXPECT_EQ(loaded.data["const"][9], 0xee);
}

// Each callback is called once per place of its group, and its result is stored back. For example,
// 0x52010001 ^ 0xff000000 = 0xad010001, 5 + 100 = 105, and 0x10001 + 0x10000 = 0x20001.
TEST_F(SmallImage, translationsSeeEachPlaceOfTheirGroupOnce) {
    image::LoadedSections loaded = load();
    std::vector<std::uint32_t> identifiers, commands, tags;
    const image::Translations translations{
        .identifier =
            [&](std::uint32_t v) {
                identifiers.push_back(v);
                return v ^ 0xff000000;
            },
        .dllCommand =
            [&](std::uint32_t v) {
                commands.push_back(v);
                return v + 100;
            },
        .typeTag =
            [&](std::uint32_t v) {
                tags.push_back(v);
                return v + 0x10000;
            },
    };
    ASSERT_TRUE(image::applyFixups(model, groups, loaded, {}, translations));
    EXPECT_EQ(identifiers, (std::vector<std::uint32_t>{0x52010001, 0x52010001}));
    EXPECT_EQ(commands, std::vector<std::uint32_t>{5});
    EXPECT_EQ(tags, std::vector<std::uint32_t>{0x10001});
    const Bytes& code = loaded.data["code"];
    EXPECT_EQ(loadU32(code, 16), 0xad010001u);
    EXPECT_EQ(loadU32(code, 20), 0xad010001u);
    EXPECT_EQ(loadU32(code, 24), 105u);
    EXPECT_EQ(loadU32(code, 28), 0x20001u);
    EXPECT_EQ(loadU32(code, 32), 0x77u); // group 3 has no translation
}

// Kinds 4 to 7 are rejected at load. The message names the fixup's index within its section, its
// raw entry in hex, and a header offset.
TEST_F(SmallImage, kindsFourToSevenAreRejected) {
    for (std::uint32_t kind = 4; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        model.sections[1].fixups[1] = entry(4, kind);
        auto loaded = image::loadSections(model, groups);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), "section code fixup 1 (entry " + image::imageBytes::hex(entry(4, kind)) +
                                      ", header at 0x3c): kind " + std::to_string(kind) + " is not one of 0-3");
    }
}

// A place must satisfy place + 4 <= loaded size. For code, 0x3c + 4 = 0x40 fits, while 0x3d
// through 0x40 and the largest 29-bit offset fail.
TEST_F(SmallImage, placesMustLieWithinTheLoadedSize) {
    // code is loaded as 0x40 bytes: a place at 0x3c is the last that fits.
    for (std::uint32_t offset : {0x3du, 0x3fu, 0x40u, 0x1fffffffu}) {
        SCOPED_TRACE(offset);
        model.sections[1].fixups.back() = entry(offset, 1);
        auto loaded = image::loadSections(model, groups);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find("section code fixup 3"), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(": place " + image::imageBytes::hex(offset) + " + 4 passes the loaded size 0x40"),
                  std::string::npos)
            << loaded.error();
    }
    model.sections[1].fixups.back() = entry(0x3c, 1);
    EXPECT_TRUE(image::loadSections(model, groups));

    // 5 + 4 = 9 is more than var's 8 bytes.
    model.sections[2].fixups = {entry(5, 2)}; // var is 8 bytes: 5..8 straddles its end
    auto loaded = image::loadSections(model, groups);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("section var fixup 0"), std::string::npos) << loaded.error();
}

// Only var, the last section, has a bad fixup, so the valid fixups in earlier sections would
// already have changed bytes. The copies staying equal shows that every check runs before any
// write.
TEST_F(SmallImage, applyChecksEverythingBeforeChangingAnything) {
    image::LoadedSections loaded = load();
    const image::LoadedSections before = loaded;
    model.sections[2].fixups = {entry(0, 6)}; // the last section's list is bad; earlier ones are fine
    auto applied = image::applyFixups(model, groups, loaded, {.serviceTable = 1, .constData = 1}, {});
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.error().find("section var fixup 0"), std::string::npos);
    EXPECT_EQ(loaded.data, before.data);
}

// 0x3d + 4 = 0x41 passes 0x40 in every group. The message numbers groups from 1 and places from 0,
// so the appended place is index size-1.
TEST_F(SmallImage, relocPlacesMustLieWithinTheLoadedCode) {
    for (std::size_t g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        image::RelocGroups bad = groups;
        bad.groups[g].push_back(0x3d);
        auto loaded = image::loadSections(model, bad);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find("group " + std::to_string(g + 1) + " place " +
                                      std::to_string(bad.groups[g].size() - 1) +
                                      " at code offset 0x3d: passes the loaded code size 0x40"),
                  std::string::npos)
            << loaded.error();
    }
}

// applyFixups checks the copies and groups it receives, not only what loadSections accepted. Place
// 0x25 (37) + 4 = 0x29 passes the shortened 0x28. The place appended to bad.groups[1] is reported
// as group 2, place 1.
TEST_F(SmallImage, applyChecksTheCopiesAndGroupsItIsGiven) {
    image::LoadedSections loaded = load();
    loaded.data["code"].resize(0x28); // too short for the kind-3 place at 37
    const image::LoadedSections before = loaded;
    auto applied = image::applyFixups(model, groups, loaded, {.constData = 1}, {});
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), "section code fixup 3 (entry 0x12b, header at 0x44): place 0x25 + 4 passes the "
                               "loaded size 0x28");
    EXPECT_EQ(loaded.data, before.data);

    loaded = load();
    image::RelocGroups bad = groups;
    bad.groups[1].push_back(0x3e);
    applied = image::applyFixups(model, bad, loaded, {.constData = 1}, {});
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), "@reloc1 DLL-command group 2 place 1 at code offset 0x3e: passes the loaded code size "
                               "0x40");
    // Compared with a fresh load: the rejected groups changed nothing.
    EXPECT_EQ(loaded.data, load().data);

    loaded.data.erase("var");
    applied = image::applyFixups(model, groups, loaded, {}, {});
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), "section var has no loaded copy");
}

// Each case spoils its own copy of the model and groups. The loaded-size bound is 0x1000000: const
// and code take 0x10 + 0x40 = 0x50, so var may be at most 0x1000000 - 0x50, and one byte more is
// rejected.
TEST_F(SmallImage, loadRejectsWhatCannotBeLoaded) {
    struct Case {
        const char* what;
        std::function<void(image::ProgramImage&, image::RelocGroups&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"stored bytes beyond the loaded size",
         [](image::ProgramImage& m, image::RelocGroups&) { m.sections[0].loadedSize = 15; },
         "section header at 0x0: const stored size 0x10 exceeds its loaded size 0xf"},
        {"loaded sizes beyond what the loader accepts",
         [](image::ProgramImage& m, image::RelocGroups&) { m.sections[2].loadedSize = 0x1000000 - 0x50 + 1; },
         "section header at 0x0: var loaded size 0xffffb1 takes the loaded sections past 0x1000000 bytes"},
        {"two sections of one name", [](image::ProgramImage& m, image::RelocGroups&) { m.sections[2].name = "const"; },
         "section header at 0x0: a second section named const"},
        {"reloc places without a code section",
         [](image::ProgramImage& m, image::RelocGroups&) { m.sections[1].name = "text"; },
         "@reloc1 identifier group 1 place 0 at code offset 0x10: the image has no code section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image::ProgramImage spoilt = model;
        image::RelocGroups spoiltGroups = groups;
        c.spoil(spoilt, spoiltGroups);
        auto loaded = image::loadSections(spoilt, spoiltGroups);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), c.message);
    }
    // The total lands exactly on the bound, which is accepted.
    model.sections[2].loadedSize = 0x1000000 - 0x50; // exactly the bound
    EXPECT_TRUE(image::loadSections(model, groups));
}

// There are five fixups, one in const and four in code, listed section by section, so fixups[3] is
// code's third entry. There are five reloc places, listed group by group, and here the group field
// counts from 0: relocPlaces[2] is the place at 24 that error messages call group 2.
TEST_F(SmallImage, listingDecodesEachFixupAndPlace) {
    auto listing = image::listFixups(model, groups);
    ASSERT_TRUE(listing) << listing.error();
    ASSERT_EQ(listing->fixups.size(), 5u);
    const auto& first = listing->fixups[0];
    EXPECT_EQ(first.section, "const");
    EXPECT_EQ(first.offset, 5u);
    EXPECT_EQ(first.kind, image::FixupKind::codeData);
    EXPECT_EQ(first.value, 0x30u);
    const auto& varPlace = listing->fixups[3];
    EXPECT_EQ(varPlace.section, "code");
    EXPECT_EQ(varPlace.index, 2u);
    EXPECT_EQ(varPlace.offset, 8u);
    EXPECT_EQ(varPlace.kind, image::FixupKind::varData);
    EXPECT_EQ(varPlace.value, 4u);

    ASSERT_EQ(listing->relocPlaces.size(), 5u);
    EXPECT_EQ(listing->relocPlaces[2].group, 1u);
    EXPECT_EQ(listing->relocPlaces[2].codeOffset, 24u);
    EXPECT_EQ(listing->relocPlaces[2].value, 5u);
    EXPECT_EQ(listing->relocPlaces[4].group, 3u);
    EXPECT_EQ(listing->relocPlaces[4].value, 0x10001u);
}

} // namespace
