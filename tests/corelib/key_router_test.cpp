// The key rules on their own: what each key event of a sequence does, as a window system would
// report the events. No toolkit is involved.
#include "corelib/key_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corelib {
namespace {

// Window and unit ids for the bindings below; startStop and reset both belong to mainWindow, and
// otherWindow is never bound.
constexpr std::uint32_t mainWindow = 1, otherWindow = 2, startStop = 10, reset = 11;
// shiftSpace differs from space only by Shift; the router is meant to tell them apart as chords
// while they share one physical key.
constexpr KeyChord f2{0x01000031, 0}, space{0x20, 0}, shiftSpace{0x20, keyModifier::shift}, f6{0x01000035, 0};
// The scan code stays the same when a modifier joins a held key, as in
// aHoldKeepsItsKeyWhenAModifierJoins, where Space stays held under Shift.
constexpr std::uint64_t f2Key = 68, spaceKey = 65, f6Key = 72; // scan codes

using Verdict = KeyRouter::Verdict;

} // namespace

// Declared in corelib itself rather than the unnamed namespace, because argument-dependent lookup
// only searches the namespace of KeyRouter::Decision, and that is how gtest finds this printer.
void PrintTo(const KeyRouter::Decision& d, std::ostream* os) {
    // Indexed by the verdict's integer value, so this order has to follow the order of Verdict's
    // enumerators.
    constexpr const char* names[] = {"pass", "swallow", "click"};
    *os << names[static_cast<int>(d.verdict)];
    // Only a click names a target window and unit.
    if (d.verdict == Verdict::click) *os << " " << d.windowId << "/" << d.unitId;
}

namespace {

// Expected decisions shared by the sequences. No sequence presses the reset key, so every expected
// click is on startStop.
const KeyRouter::Decision pass{Verdict::pass}, swallow{Verdict::swallow},
    clickStartStop{Verdict::click, mainWindow, startStop};

// One event and the decision it must get. An empty event instead stands for the keyboard being
// lost, and makes the test call forgetHeldKeys.
struct Step {
    std::optional<KeyRouter::Event> event; // none: the window system lost the keyboard
    KeyRouter::Decision expected;
};

// Events as the main window receives them, unless a step changes that.
KeyRouter::Event event(KeyChord chord, std::uint64_t key, bool press, std::uint64_t time = 0) {
    // Both flags start false and the window is mainWindow; the helpers below each change one field
    // of a step's event.
    return {chord, key, press, false, time, mainWindow, false};
}
Step press(KeyChord chord, std::uint64_t key, std::uint64_t time, KeyRouter::Decision expected) {
    return {event(chord, key, true, time), expected};
}
Step release(KeyChord chord, std::uint64_t key, std::uint64_t time, KeyRouter::Decision expected) {
    return {event(chord, key, false, time), expected};
}
// Marks the event as flagged by the window system as an auto-repeat.
Step flagged(Step step) {
    step.event->autoRepeat = true;
    return step;
}
Step underModal(Step step) {
    step.event->modalWindowUp = true;
    return step;
}
// A nullopt window is allowed as well, and such an event must also be swallowed for a bound key.
Step inWindow(std::optional<std::uint32_t> window, Step step) {
    step.event->windowId = window;
    return step;
}
// The expected decision of a forget step is never compared.
Step forget() { return {std::nullopt, {}}; }

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class KeySequences : public ::testing::TestWithParam<SequenceCase> {};

// A fresh router for each case, so held keys never carry over from one sequence to the next.
TEST_P(KeySequences, eachEventIsDecidedByTheRules) {
    KeyRouter router;
    // F2 and Space both start and stop, and the chord with code 0x01000030 resets; f6 is left
    // unbound for the pass cases.
    router.setBindings(
        {{f2, mainWindow, startStop}, {space, mainWindow, startStop}, {{0x01000030, 0}, mainWindow, reset}});
    const auto& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // forgetHeldKeys runs between two decisions, so the next press is judged as if nothing
        // were held.
        if (!steps[i].event) {
            router.forgetHeldKeys();
            continue;
        }
        // The step index makes clear which event of a sequence failed.
        EXPECT_EQ(router.decide(*steps[i].event), steps[i].expected) << "step " << i;
    }
}

// Times decide the cases. In the tap case, the release at 180 and the press at 400 are apart, so
// the second press clicks again. In unflaggedRepeatPairsClickNothing, the release and press at 760
// share a time and count as a repeat of the held key, so they are swallowed; the press at 2000,
// after the release at 1300, clicks. With time 0 equal times prove nothing, so each press after a
// release clicks.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeySequences,
    ::testing::Values(
        SequenceCase{"tapClicksOnPressAndKeepsTheRelease",
                     {press(f2, f2Key, 100, clickStartStop), release(f2, f2Key, 180, swallow),
                      press(f2, f2Key, 400, clickStartStop), release(f2, f2Key, 470, swallow)}},
        // X repeats a held key as a release and a press at one event time; when the two reach
        // the window system apart, neither is flagged.
        SequenceCase{"unflaggedRepeatPairsClickNothing",
                     {press(f2, f2Key, 100, clickStartStop), release(f2, f2Key, 760, swallow),
                      press(f2, f2Key, 760, swallow), release(f2, f2Key, 793, swallow), press(f2, f2Key, 793, swallow),
                      release(f2, f2Key, 1300, swallow), press(f2, f2Key, 2000, clickStartStop)}},
        SequenceCase{"flaggedRepeatPairsClickNothing",
                     {press(space, spaceKey, 100, clickStartStop), flagged(release(space, spaceKey, 760, swallow)),
                      flagged(press(space, spaceKey, 760, swallow)), release(space, spaceKey, 900, swallow),
                      press(space, spaceKey, 1500, clickStartStop)}},
        // Repeats as presses alone, without releases between them.
        SequenceCase{"repeatedPressesWithoutReleasesClickOnce",
                     {press(f2, f2Key, 100, clickStartStop), flagged(press(f2, f2Key, 600, swallow)),
                      press(f2, f2Key, 633, swallow), release(f2, f2Key, 700, swallow),
                      press(f2, f2Key, 900, clickStartStop)}},
        // Synthetic events carry no time: a release and a press then are two presses.
        SequenceCase{
            "unknownTimeTrustsTheReleases",
            {press(f2, f2Key, 0, clickStartStop), release(f2, f2Key, 0, swallow), press(f2, f2Key, 0, clickStartStop)}},
        SequenceCase{"aHoldKeepsItsKeyWhenAModifierJoins",
                     {press(space, spaceKey, 100, clickStartStop), press(shiftSpace, spaceKey, 600, swallow),
                      release(shiftSpace, spaceKey, 650, swallow), press(shiftSpace, spaceKey, 650, swallow),
                      release(shiftSpace, spaceKey, 700, swallow), press(shiftSpace, spaceKey, 900, pass),
                      release(shiftSpace, spaceKey, 950, pass)}},
        SequenceCase{"unboundKeysPassWithTheirRepeats",
                     {press(f6, f6Key, 100, pass), flagged(press(f6, f6Key, 600, pass)), release(f6, f6Key, 650, pass),
                      press(f6, f6Key, 650, pass), release(f6, f6Key, 700, pass)}},
        SequenceCase{"modalWindowUpKeepsTheKeyAndItsHold",
                     {underModal(press(space, spaceKey, 100, swallow)),
                      underModal(release(space, spaceKey, 600, swallow)),
                      underModal(press(space, spaceKey, 600, swallow)),
                      // The modal window closed while the key was held: its repeats click nothing.
                      release(space, spaceKey, 633, swallow), press(space, spaceKey, 633, swallow),
                      release(space, spaceKey, 800, swallow), press(space, spaceKey, 1200, clickStartStop)}},
        SequenceCase{"otherWindowsNeverGetABoundKey",
                     {inWindow(otherWindow, press(space, spaceKey, 100, swallow)),
                      inWindow(otherWindow, release(space, spaceKey, 150, swallow)),
                      inWindow(std::nullopt, press(f2, f2Key, 300, swallow)),
                      inWindow(std::nullopt, release(f2, f2Key, 350, swallow))}},
        // Held down while another program had the keyboard: its repeats are no press of ours.
        SequenceCase{"repeatOfAPressNotSeenClicksNothing",
                     {flagged(press(f2, f2Key, 600, swallow)), flagged(release(f2, f2Key, 633, swallow)),
                      release(f2, f2Key, 700, swallow), press(f2, f2Key, 900, clickStartStop)}},
        SequenceCase{"forgottenHoldClicksOnTheNextPress",
                     {press(f2, f2Key, 100, clickStartStop), forget(), press(f2, f2Key, 2000, clickStartStop)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bound chord is kept from controls. Shift+Space and the unbound F6 are not, until a bound press
// of the same scan code makes that key held.
TEST(KeyRouter, keepsBoundKeysAndHeldKeysFromControls) {
    KeyRouter router;
    router.setBindings({{space, mainWindow, startStop}});
    EXPECT_TRUE(router.keepsFromControls(event(space, spaceKey, true)));
    EXPECT_FALSE(router.keepsFromControls(event(shiftSpace, spaceKey, true)));
    EXPECT_FALSE(router.keepsFromControls(event(f6, f6Key, true)));
    // The decision is ignored; the call only makes the router hold Space's scan code.
    router.decide(event(space, spaceKey, true, 100));
    // Shift+Space is now kept, because its scan code is the one held since the bound Space press.
    EXPECT_TRUE(router.keepsFromControls(event(shiftSpace, spaceKey, true))) << "held since a bound press";
}

// Only digits and letters, alone or with Shift alone, count as typing; another modifier, Space or
// a function key makes a chord untypeable.
TEST(KeyChord, typingKeysAreDigitsAndLettersAloneOrWithShift) {
    EXPECT_TRUE(typesIntoEditBoxes({'7', 0}));
    EXPECT_TRUE(typesIntoEditBoxes({'G', keyModifier::shift}));
    EXPECT_FALSE(typesIntoEditBoxes({'G', keyModifier::control}));
    EXPECT_FALSE(typesIntoEditBoxes({'1', keyModifier::alt | keyModifier::shift}));
    EXPECT_FALSE(typesIntoEditBoxes(space));
    EXPECT_FALSE(typesIntoEditBoxes(f2));
}

} // namespace
} // namespace corelib
