// Loading a program image: what a sound image gives the runtime, and the refusal of an image
// whose routines, libraries or types do not fit the executable.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corelib/program_loader.h"
#include "image/program_image_writer.h"
#include "support/test_image.h"

namespace {

using image::nativeCode::RoutineKind;
using testing_support::TestImageRecipe;

int calls = 0;
void entry() { ++calls; }
void click() { ++calls; }
void step(std::int32_t) { ++calls; }

// One entry for each record of soundRecipe, at the same offsets and kinds; the method entry has no
// function.
const runtime::CodeEntry routines[] = {
    {0x00, runtime::RoutineKind::plain, click, nullptr},
    {0x40, runtime::RoutineKind::stepped, nullptr, step},
    {0x80, runtime::RoutineKind::plain, entry, nullptr},
    {0xC0, runtime::RoutineKind::method, nullptr, nullptr},
};

// A unit with one binding, from event 0 to the routine at the given code offset.
image::UnitRecord unit(std::uint32_t id, std::uint32_t type, std::uint32_t handler) {
    image::UnitRecord u;
    u.unitId = id;
    u.typeId = type;
    u.bindings.push_back({0, handler});
    return u;
}

// The window holds its own unit, a button bound to the plain routine at 0x00 and a spinner bound
// to the stepped one at 0x40; the entry is the plain 0x80. Each refusal changes one thing in it.
TestImageRecipe soundRecipe() {
    TestImageRecipe recipe;
    recipe.routines = {{0x00, RoutineKind::plain},
                       {0x40, RoutineKind::stepped},
                       {0x80, RoutineKind::plain},
                       {0xC0, RoutineKind::method}};
    recipe.entryOffset = 0x80;
    recipe.dllCommands = {{"Kernel32", "CloseHandle"}};
    image::Window w;
    w.windowId = 0x52010001;
    image::UnitRecord self;
    self.unitId = 0x06010000;
    self.typeId = image::typeId::window;
    self.width = 200;
    self.height = 100;
    w.units = {self, unit(0x16010001, image::typeId::button, 0x00), unit(0x16010002, image::typeId::spinner, 0x40)};
    recipe.windows = {w};
    return recipe;
}

TEST(ProgramLoader, ASoundImageGivesWindowsDllCommandsAndRoutines) {
    const auto bytes = testing_support::writeTestImage(soundRecipe());
    auto loaded = corelib::loadProgram(bytes, routines, nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_EQ(loaded->windows.size(), 1u);
    EXPECT_EQ(loaded->windows[0].units.size(), 3u);
    ASSERT_EQ(loaded->dllCommands().size(), 1u);
    EXPECT_STREQ(loaded->dllCommands()[0].function, "CloseHandle");
    EXPECT_EQ(loaded->entryOffset, 0x80u);
    // routineAt finds a routine only at the start of its record: 0x44 lies inside the record at
    // 0x40.
    auto routine = loaded->routineAt(0x40);
    ASSERT_TRUE(routine) << routine.error();
    EXPECT_EQ((*routine)->stepped, &step);
    EXPECT_FALSE(loaded->routineAt(0x44)) << "inside a record is no routine";
    EXPECT_FALSE(loaded->routineAt(0x3FF0)) << "past the code section";
}

struct Refusal {
    const char* name;
    std::function<void(TestImageRecipe&)> change;
    const char* mustSay;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ProgramLoaderRefuses : public ::testing::TestWithParam<Refusal> {};

// The case's lambda changes the sound recipe; its message only has to appear somewhere in the
// error.
TEST_P(ProgramLoaderRefuses, WithAMessageNamingThePlace) {
    auto recipe = soundRecipe();
    GetParam().change(recipe);
    const auto bytes = testing_support::writeTestImage(recipe);
    auto loaded = corelib::loadProgram(bytes, routines, nullptr);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find(GetParam().mustSay), std::string::npos) << loaded.error();
}

// Each case breaks one rule. Handler 0x100 has no record, a spinner needs a stepped routine, a
// button cannot take a method, and the entry must not take a step. A record at 0x100 is missing
// from the routines table, and type 0x3000b is reported as naming library 3 of 2. A negative width
// and a top of -1000000 are refused with the unit record's index and id. CloseHandle declared
// again under "kernel32.dll" is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLoaderRefuses,
    ::testing::Values(
        Refusal{"bindingToNoRecord", [](auto& s) { s.windows[0].units[1].bindings[0].handler = 0x100; },
                "code offset 0x100: no routine record"},
        Refusal{"spinnerBoundToPlain", [](auto& s) { s.windows[0].units[2].bindings[0].handler = 0x00; },
                "not a routine taking a step"},
        Refusal{"buttonBoundToMethod", [](auto& s) { s.windows[0].units[1].bindings[0].handler = 0xC0; },
                "is a method"},
        Refusal{"entryIsAStep", [](auto& s) { s.entryOffset = 0x40; }, "entry routine"},
        Refusal{"recordBeyondTheTable",
                [](auto& s) {
                    s.routines.push_back({0x100, RoutineKind::plain});
                    s.entryOffset = 0x100;
                },
                "not in the executable's table"},
        Refusal{"recordDisagrees",
                [](auto& s) {
                    // Reorders the records at 0x00 and 0x80 and moves the entry to 0x00.
                    std::swap(s.routines[0], s.routines[2]);
                    s.entryOffset = 0x00;
                },
                "disagree"},
        Refusal{"typeOfAnUnknownLibrary", [](auto& s) { s.windows[0].units[1].typeId = 0x3000b; },
                "names library 3 of 2"},
        Refusal{"windowOfNoWidth", [](auto& s) { s.windows[0].units[0].width = -1; },
                "unit record 0 (unit 0x6010000): width -1 at 0x"},
        Refusal{"controlFarOffEveryScreen", [](auto& s) { s.windows[0].units[1].top = -1'000'000; },
                "unit record 1 (unit 0x16010001): top -1000000 at 0x"},
        Refusal{"functionDeclaredTwice",
                [](auto& s) {
                    s.dllCommands.push_back({"kernel32.dll", "CloseHandle"});
                },
                "DLL command 1 (library name offset at 0x5c, function name offset at 0x64) declares \"CloseHandle\""}),
    [](const auto& info) { return std::string(info.param.name); });

// makeTestImage gives the program before it is written, so its libraries can be reordered.
TEST(ProgramLoader, RefusesAnImageWhoseFirstLibraryIsNotTheCore) {
    auto program = testing_support::makeTestImage(soundRecipe());
    std::swap(program.libraries[0], program.libraries[1]);
    auto bytes = image::writeProgramImage(program);
    ASSERT_TRUE(bytes);
    auto loaded = corelib::loadProgram(*bytes, routines, nullptr);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("first library must be corelib"), std::string::npos) << loaded.error();
}

TEST(ProgramLoader, RefusesACodeAddressThatNamesNoRoutine) {
    auto program = testing_support::makeTestImage(soundRecipe());
    auto& constants = *program.findSection("const");
    // A little-endian word holding code offset 0x10.
    const std::uint8_t offsetWord[4] = {0x10, 0, 0, 0}; // code offset 0x10: inside the first record
    const auto place = static_cast<std::uint32_t>(constants.data.size());
    constants.data.insert(constants.data.end(), offsetWord, offsetWord + 4);
    // The loaded size grows with the data, so the section still covers the new word.
    constants.loadedSize += 4;
    // A new fixup points at the inserted word, so the loader must resolve it as an address, and
    // the error must name section const.
    constants.fixups.push_back(place << 3 | 3);
    // Offsets are laid out again after the size change, then the entry is pointed at code offset
    // 0x80 from the code section's new dataOffset.
    ASSERT_TRUE(image::assignLayout(program));
    program.entryImageOffset = program.findSection("code")->dataOffset + 0x80;
    auto bytes = image::writeProgramImage(program);
    ASSERT_TRUE(bytes) << bytes.error();
    auto loaded = corelib::loadProgram(*bytes, routines, nullptr);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("section const"), std::string::npos) << loaded.error();
}

// Every prefix, from empty up to one byte short of the whole image, must be refused.
TEST(ProgramLoader, EveryTruncationOfASoundImageIsRefusedCleanly) {
    const auto bytes = testing_support::writeTestImage(soundRecipe());
    // first(size) only views the bytes, so no copy is made for each size.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(corelib::loadProgram(std::span(bytes).first(size), routines, nullptr)) << size;
}

} // namespace
