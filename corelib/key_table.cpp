/*
 * Turns a list of named actions and a settings lookup into the key bindings the router uses, plus
 * one complaint line per problem the user should see. resolveKeyTable first reports settings entry
 * names that match no action, then gives each action its parsed default keys, replaced by its
 * configured text where that parses. Configured choices that share any key with another action are
 * put back to their defaults in rounds until no configured choice clashes. Finally every key of
 * every action becomes a binding, in action order. parseKeys and keyListText convert between the
 * settings notation and lists of chords.
 */
#include "key_table.h"

#include <algorithm>

#include "key_names.h"
#include "platform/ascii_case.h"

namespace corelib {
namespace {

// Only spaces and tabs count as blanks. An all-blank part gives an empty view, which parseKeys
// reports as a missing key; "  F2\t" gives "F2".
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One action's keys while they are being resolved. A non-empty configuredText also marks the keys
// as coming from the settings, and only such choices can be refused in a clash round.
struct Choice {
    const KeyAction* action;
    std::vector<KeyChord> keys;
    std::string configuredText; // empty while the defaults stand
};

// The first other action holding one of `choice`'s keys, and that key.
std::optional<std::pair<const Choice*, KeyChord>> clash(const Choice& choice, const std::vector<Choice>& all) {
    // Choices are told apart by address, so `choice` must be an element of `all`. The first other
    // choice in `all`'s order that holds any of its keys is reported.
    for (const Choice& other : all) {
        if (&other == &choice) continue;
        for (const KeyChord key : choice.keys)
            if (std::ranges::find(other.keys, key) != other.keys.end()) return std::pair{&other, key};
    }
    return std::nullopt;
}

} // namespace

// Every ";" starts a new part, a trailing one included, so "F2;" fails with "no key given". An
// empty or all-blank text fails the same way. The offset in a message is the byte where that part
// starts, before trimming.
std::expected<std::vector<KeyChord>, std::string> parseKeys(std::string_view text) {
    std::vector<KeyChord> keys;
    std::size_t at = 0;
    for (;;) {
        const auto end = text.find(';', at);
        const std::string_view part = trim(text.substr(at, end == std::string_view::npos ? end : end - at));
        const std::string where = "key " + std::to_string(keys.size() + 1) + " at offset " + std::to_string(at);
        if (part.empty()) return std::unexpected(where + ": no key given");
        const auto parsed = parseKey(part);
        if (!parsed) return std::unexpected(where + ": " + parsed.error());
        const KeyChord key = *parsed;
        // Duplicates keep their first position only, so "F2; F2" yields a single chord.
        if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return keys;
}

KeyTable resolveKeyTable(std::span<const KeyAction> actions, const KeySetting& configured,
                         std::span<const std::string> entryNames) {
    KeyTable table;
    // Names already reported, so a name repeated in the section, in any ASCII case, brings one
    // complaint.
    std::vector<std::string_view> toldUnknown;
    for (const std::string& name : entryNames) {
        const auto sameName = [&](std::string_view other) { return platform::equalsIgnoringAsciiCase(name, other); };
        if (std::ranges::any_of(actions, sameName, &KeyAction::name) || std::ranges::any_of(toldUnknown, sameName))
            continue;
        toldUnknown.push_back(name);
        std::string known;
        // The list of action names is rebuilt for each unknown name, in the actions' order, joined
        // by ", ".
        for (const KeyAction& action : actions) known += (known.empty() ? "" : ", ") + std::string(action.name);
        table.complaints.push_back("[Keys] " + name + ": no action of that name (there are " + known + "); ignored");
    }

    std::vector<Choice> choices;
    choices.reserve(actions.size());
    for (const KeyAction& action : actions) {
        // A default that does not parse leaves the action with no keys at all.
        Choice choice{&action, parseKeys(action.defaultKeys).value_or(std::vector<KeyChord>{}), {}};
        // No lookup, or no value for this name, keeps the defaults and leaves configuredText
        // empty. A configured empty string fails to parse, is reported, and also keeps the
        // defaults.
        if (const auto text = configured ? configured(action.name) : std::nullopt) {
            if (auto keys = parseKeys(*text)) {
                choice.keys = std::move(*keys);
                choice.configuredText = *text;
            } else {
                table.complaints.push_back("[Keys] " + std::string(action.name) + "=" + *text + ": " + keys.error() +
                                           "; keeping " + std::string(action.defaultKeys));
            }
        }
        choices.push_back(std::move(choice));
    }

    // Configured entries that share a key with another action go back to their defaults, all
    // of a round at once so that neither of two entries naming the same key wins by its place.
    // Reverting can uncover another clash, so repeat; defaults never clash, so this ends.
    for (;;) {
        // All refusals of a round are collected before any choice reverts. Example: A=F5 and C=F5
        // both configured: each finds the other, and both go back to their defaults. Any clash
        // with an unconfigured action's default refuses only the configured side.
        std::vector<std::pair<Choice*, std::string>> refused;
        for (Choice& choice : choices) {
            if (choice.configuredText.empty()) continue;
            if (const auto found = clash(choice, choices))
                refused.emplace_back(&choice, keyText(found->second) + " is taken by " +
                                                  std::string(found->first->action->name) + " as well");
        }
        // Each round that refuses something clears at least one configuredText, so there are at
        // most as many rounds as actions.
        if (refused.empty()) break;
        for (auto& [choice, why] : refused) {
            table.complaints.push_back("[Keys] " + std::string(choice->action->name) + "=" + choice->configuredText +
                                       ": " + why + "; keeping " + std::string(choice->action->defaultKeys));
            // Cleared, the choice is skipped by later rounds. Its reverted defaults can still
            // clash with another configured choice and refuse that one next round.
            choice->keys = parseKeys(choice->action->defaultKeys).value_or(std::vector<KeyChord>{});
            choice->configuredText.clear();
        }
    }

    for (const Choice& choice : choices) {
        std::vector<KeyChord> typing;
        for (const KeyChord key : choice.keys) {
            table.bindings.push_back({key, choice.action->windowId, choice.action->unitId});
            // Only configured choices get the typing note below; defaults that type into edit
            // boxes are not reported.
            if (typesIntoEditBoxes(key)) typing.push_back(key);
        }
        // Bound, a key reaches no edit box; the user may not have meant to give that up.
        if (!choice.configuredText.empty() && !typing.empty())
            table.complaints.push_back("[Keys] " + std::string(choice.action->name) + "=" + choice.configuredText +
                                       ": " + keyListText(typing, ", ") + " can no longer be typed into any box");
    }
    return table;
}

// Joined with no leading or trailing separator; an empty span gives an empty string.
std::string keyListText(std::span<const KeyChord> keys, std::string_view separator) {
    std::string text;
    for (const KeyChord key : keys) {
        if (!text.empty()) text += separator;
        text += keyText(key);
    }
    return text;
}

} // namespace corelib
