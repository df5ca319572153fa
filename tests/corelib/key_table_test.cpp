/*
 * Checks how resolveKeyTable turns the [Keys] entries of the settings into bindings for the
 * console's five buttons, and how parseKeys reports a bad key. Each case gives its entries as a
 * map; the test offers them through a case-insensitive lookup callback together with the list of
 * entry names. It then writes the keys each button got with keyText and compares them, and the
 * complaints in order, with the case. The cases show that a refused entry leaves its action's
 * defaults in place, that an untypeable key is told but bound all the same, and that a clash
 * refuses every entry involved.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "ui/key_actions.h"
#include "corelib/key_names.h"
#include "corelib/key_table.h"
#include "ui/window_ids.h"

namespace corelib {
namespace {

namespace m = ui::mainWindow;

// The keys bound to one control, in the settings' notation.
std::string keysOf(const KeyTable& table, runtime::ControlRef control) {
    std::string text;
    // Joins keyText of every binding whose window and unit both match the control, with "; "
    // between them and in table order; with no match the result is empty.
    for (const KeyBinding& binding : table.bindings) {
        if (binding.windowId != control.windowId || binding.unitId != control.unitId) continue;
        if (!text.empty()) text += "; ";
        text += keyText(binding.key);
    }
    return text;
}

struct KeysCase {
    const char* name;
    // std::less<> compares by byte value, so upper-case names sort first: "GAMEREST" comes before
    // "Gamerest".
    std::map<std::string, std::string, std::less<>> settings; // [Keys] entries
    // The keys each button ends up with: 按钮1, 按钮2, 按钮4, 按钮3, 按钮6.
    const char* gameReset;
    const char* gameStartStop;
    const char* shotReset;
    const char* shotStartStop;
    const char* settingsKeys;
    // Each entry is matched as the start of a complaint after "[Keys] " and before ": ". It is
    // name=value, or the bare name when the action is unknown.
    std::vector<std::string> told; // the entries told on stderr, in order
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

// Names compare without ASCII case, as in the settings file.
bool sameName(std::string_view a, std::string_view b) {
    // The cast to unsigned char keeps std::tolower away from negative char values, which it does
    // not accept.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Lowers both sides element by element; names of different length are never equal.
    return std::ranges::equal(a, b, {}, lower, lower);
}

class ConsoleKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ConsoleKeys, resolvedFromTheKeysSection) {
    const KeysCase& c = GetParam();
    std::vector<std::string> names;
    // The names are handed over in the map's order as the entries present in the section.
    for (const auto& [name, value] : c.settings) names.push_back(name);
    const KeyTable table = resolveKeyTable(
        ui::keyActions(),
        [&](std::string_view name) -> std::optional<std::string> {
            // Looks the name up without case, so a query for ShotReset finds the "shotreset"
            // entry; when two entries differ only in case, the first in map order answers.
            const auto it =
                std::ranges::find_if(c.settings, [&](const auto& entry) { return sameName(entry.first, name); });
            // nullopt tells the resolver the entry is absent.
            if (it == c.settings.end()) return std::nullopt;
            return it->second;
        },
        names);
    EXPECT_EQ(keysOf(table, m::按钮1), c.gameReset);
    EXPECT_EQ(keysOf(table, m::按钮2), c.gameStartStop);
    EXPECT_EQ(keysOf(table, m::按钮4), c.shotReset);
    EXPECT_EQ(keysOf(table, m::按钮3), c.shotStartStop);
    EXPECT_EQ(keysOf(table, m::按钮6), c.settingsKeys);
    // ASSERT keeps the loop below from reading past the end of complaints.
    ASSERT_EQ(table.complaints.size(), c.told.size()) << ::testing::PrintToString(table.complaints);
    for (std::size_t i = 0; i < c.told.size(); ++i)
        EXPECT_EQ(table.complaints[i].rfind("[Keys] " + c.told[i] + ": ", 0), 0u) << table.complaints[i];
    // Nothing but the console's five buttons is ever bound.
    for (const KeyBinding& binding : table.bindings) EXPECT_EQ(binding.windowId, m::id);
}

// The defaults are F1, F2 with Space, F3, F4 and F5. Clashes are judged after all entries are
// applied. GameReset=F3 alone clashes with ShotReset's default F3 and is refused, yet swapped with
// ShotReset=F1 both stand. In freedDefaultCanBeTaken, GameStartStop=G frees Space so ShotStartStop
// may take it, and only the untypeable G is told.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleKeys,
    ::testing::Values(
        KeysCase{"noEntriesGiveTheDefaults", {}, "F1", "F2; Space", "F3", "F4", "F5", {}},
        // A letter bound alone can no longer be typed: told, and bound all the same.
        KeysCase{"oneKeyRemapped", {{"GameReset", "G"}}, "G", "F2; Space", "F3", "F4", "F5", {"GameReset=G"}},
        KeysCase{"digitIsToldUntypeable", {{"Settings", "7"}}, "F1", "F2; Space", "F3", "F4", "7", {"Settings=7"}},
        KeysCase{"untypeableKeysOfOneEntryAreToldOnce",
                 {{"GameReset", "G; 7; F9"}},
                 "G; 7; F9",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameReset=G; 7; F9"}},
        KeysCase{"letterWithModifierStaysTypeable",
                 {{"GameReset", "Alt+G"}, {"Settings", "Ctrl+7"}},
                 "Alt+G",
                 "F2; Space",
                 "F3",
                 "F4",
                 "Ctrl+7",
                 {}},
        KeysCase{"unknownActionIsToldAndIgnored",
                 {{"GameRest", "F9"}, {"ShotReset", "F11"}},
                 "F1",
                 "F2; Space",
                 "F11",
                 "F4",
                 "F5",
                 {"GameRest"}},
        KeysCase{"unknownActionIsToldOnceWhateverItsCase",
                 {{"GAMEREST", "F9"}, {"Gamerest", "F10"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GAMEREST"}},
        KeysCase{"actionNamesIgnoreCase", {{"shotreset", "F11"}}, "F1", "F2; Space", "F11", "F4", "F5", {}},
        KeysCase{"modifierAndLowerCase", {{"ShotReset", "ctrl+r"}}, "F1", "F2; Space", "Ctrl+R", "F4", "F5", {}},
        KeysCase{"severalKeysReplaceAllDefaults",
                 {{"GameStartStop", "G ; Shift+Space"}},
                 "F1",
                 "G; Shift+Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameStartStop=G ; Shift+Space"}},
        KeysCase{"swappedKeysDoNotClash",
                 {{"GameReset", "F3"}, {"ShotReset", "F1"}},
                 "F3",
                 "F2; Space",
                 "F1",
                 "F4",
                 "F5",
                 {}},
        KeysCase{"everyActionRemapped",
                 {{"GameReset", "Q"},
                  {"GameStartStop", "W"},
                  {"ShotReset", "E"},
                  {"ShotStartStop", "R"},
                  {"Settings", "Ctrl+S"}},
                 "Q",
                 "W",
                 "E",
                 "R",
                 "Ctrl+S",
                 {"GameReset=Q", "GameStartStop=W", "ShotReset=E", "ShotStartStop=R"}},
        KeysCase{
            "unknownKeyName", {{"ShotReset", "Nowhere"}}, "F1", "F2; Space", "F3", "F4", "F5", {"ShotReset=Nowhere"}},
        KeysCase{"emptyValue", {{"GameReset", ""}}, "F1", "F2; Space", "F3", "F4", "F5", {"GameReset="}},
        KeysCase{"modifierAlone", {{"Settings", "Ctrl"}}, "F1", "F2; Space", "F3", "F4", "F5", {"Settings=Ctrl"}},
        KeysCase{
            "modifierWithoutKey", {{"Settings", "Ctrl+"}}, "F1", "F2; Space", "F3", "F4", "F5", {"Settings=Ctrl+"}},
        KeysCase{"sequenceOfTwoKeys",
                 {{"GameStartStop", "F2, Space"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameStartStop=F2, Space"}},
        KeysCase{
            "emptyKeyInList", {{"GameStartStop", "G;"}}, "F1", "F2; Space", "F3", "F4", "F5", {"GameStartStop=G;"}},
        KeysCase{"oneBadKeyRefusesTheEntry",
                 {{"GameStartStop", "G; Nowhere"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameStartStop=G; Nowhere"}},
        KeysCase{
            "keyOfAnotherActionsDefault", {{"GameReset", "F3"}}, "F1", "F2; Space", "F3", "F4", "F5", {"GameReset=F3"}},
        KeysCase{"spaceBelongsToTheGameClock",
                 {{"ShotStartStop", "Space"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"ShotStartStop=Space"}},
        KeysCase{"twoEntriesOnOneKeyAreBothRefused",
                 {{"GameReset", "G"}, {"ShotReset", "g"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameReset=G", "ShotReset=g"}},
        KeysCase{"refusedEntryUncoversAnotherClash",
                 {{"GameReset", "G"}, {"ShotReset", "G"}, {"Settings", "F1"}},
                 "F1",
                 "F2; Space",
                 "F3",
                 "F4",
                 "F5",
                 {"GameReset=G", "ShotReset=G", "Settings=F1"}},
        KeysCase{"freedDefaultCanBeTaken",
                 {{"GameStartStop", "G"}, {"ShotStartStop", "Space"}},
                 "F1",
                 "G",
                 "F3",
                 "Space",
                 "F5",
                 {"GameStartStop=G"}}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    const char* text;
    // An empty errorStart marks text that must parse.
    const char* errorStart; // empty when the text parses
};

class KeyText : public ::testing::TestWithParam<ParseCase> {};

// The error names the key's 1-based place and its offset. In "F2; Nowhere" the second key is at
// offset 3, just after the ';' and before the space; in "F2;;F3" the empty second key also starts
// at offset 3.
TEST_P(KeyText, errorNamesTheKeyAndItsOffset) {
    const auto parsed = parseKeys(GetParam().text);
    // Checks that errorStart is the empty string by testing its first character.
    if (*GetParam().errorStart == '\0') {
        EXPECT_TRUE(parsed.has_value()) << parsed.error();
        return;
    }
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().rfind(GetParam().errorStart, 0), 0u) << parsed.error();
}

INSTANTIATE_TEST_SUITE_P(Table, KeyText,
                         ::testing::Values(ParseCase{"twoGoodKeys", "F2; Space", ""},
                                           ParseCase{"badFirstKey", "Nowhere", "key 1 at offset 0: "},
                                           ParseCase{"badSecondKey", "F2; Nowhere", "key 2 at offset 3: "},
                                           ParseCase{"missingKey", "F2;;F3", "key 2 at offset 3: no key given"}),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corelib
