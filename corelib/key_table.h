// Keys that raise a control's click event, named by (window id, unit id), and the table of
// named actions a settings section may remap. Knows no control beyond its ids.
#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/program.h"

namespace corelib {

struct KeyBinding {
    QKeyCombination key;
    std::uint32_t windowId = 0;
    std::uint32_t unitId = 0;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// An action the settings may give other keys: `name` is its settings key, `defaultKeys` its
// keys in the same notation as the settings value. The program names them.
using runtime::KeyAction;

struct KeyTable {
    std::vector<KeyBinding> bindings;
    std::vector<std::string> complaints; // one line for each settings entry that was refused
};

// One or more keys separated by ";", each a single key with optional modifiers in the portable
// notation ("F2", "Space", "Ctrl+R"). Blanks around each key are ignored.
std::expected<std::vector<QKeyCombination>, std::string> parseKeys(std::string_view text);

// The value the settings hold for an action's name, if any.
using KeySetting = std::function<std::optional<std::string>(std::string_view name)>;

// Every action's keys: the configured ones where they parse and take no key another action
// ends up with, else the defaults. The defaults must parse and not overlap.
KeyTable resolveKeyTable(std::span<const KeyAction> actions, const KeySetting& configured);

// The keys as a user reads them: "F2、Space".
std::string keyListText(std::span<const QKeyCombination> keys);

} // namespace corelib
