#include "key_table.h"

#include <QKeySequence>
#include <QString>
#include <algorithm>

namespace corelib {
namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isModifierOnly(Qt::Key key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

std::string keyText(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

struct Choice {
    const KeyAction* action;
    std::vector<QKeyCombination> keys;
    std::string configuredText; // empty while the defaults stand
};

// The first other action holding one of `choice`'s keys, and that key.
std::optional<std::pair<const Choice*, QKeyCombination>> clash(const Choice& choice, const std::vector<Choice>& all) {
    for (const Choice& other : all) {
        if (&other == &choice) continue;
        for (const QKeyCombination key : choice.keys)
            if (std::ranges::find(other.keys, key) != other.keys.end()) return std::pair{&other, key};
    }
    return std::nullopt;
}

} // namespace

std::expected<std::vector<QKeyCombination>, std::string> parseKeys(std::string_view text) {
    std::vector<QKeyCombination> keys;
    std::size_t at = 0;
    for (;;) {
        const auto end = text.find(';', at);
        const std::string_view part = trim(text.substr(at, end == std::string_view::npos ? end : end - at));
        const std::string where = "key " + std::to_string(keys.size() + 1) + " at offset " + std::to_string(at);
        if (part.empty()) return std::unexpected(where + ": no key given");
        const QKeySequence sequence = QKeySequence::fromString(
            QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())), QKeySequence::PortableText);
        if (sequence.count() != 1) return std::unexpected(where + ": \"" + std::string(part) + "\" is not one key");
        const QKeyCombination key = sequence[0];
        if (key.key() == Qt::Key_unknown || isModifierOnly(key.key()))
            return std::unexpected(where + ": \"" + std::string(part) + "\" is not a key");
        if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return keys;
}

KeyTable resolveKeyTable(std::span<const KeyAction> actions, const KeySetting& configured) {
    KeyTable table;
    std::vector<Choice> choices;
    choices.reserve(actions.size());
    for (const KeyAction& action : actions) {
        Choice choice{&action, parseKeys(action.defaultKeys).value_or(std::vector<QKeyCombination>{}), {}};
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
        std::vector<std::pair<Choice*, std::string>> refused;
        for (Choice& choice : choices) {
            if (choice.configuredText.empty()) continue;
            if (const auto found = clash(choice, choices))
                refused.emplace_back(&choice, keyText(found->second) + " is taken by " +
                                                  std::string(found->first->action->name) + " as well");
        }
        if (refused.empty()) break;
        for (auto& [choice, why] : refused) {
            table.complaints.push_back("[Keys] " + std::string(choice->action->name) + "=" + choice->configuredText +
                                       ": " + why + "; keeping " + std::string(choice->action->defaultKeys));
            choice->keys = parseKeys(choice->action->defaultKeys).value_or(std::vector<QKeyCombination>{});
            choice->configuredText.clear();
        }
    }

    for (const Choice& choice : choices)
        for (const QKeyCombination key : choice.keys)
            table.bindings.push_back({key, choice.action->windowId, choice.action->unitId});
    return table;
}

std::string keyListText(std::span<const QKeyCombination> keys) {
    std::string text;
    for (const QKeyCombination key : keys) {
        if (!text.empty()) text += "、";
        text += QKeySequence(key).toString(QKeySequence::NativeText).toStdString();
    }
    return text;
}

} // namespace corelib
