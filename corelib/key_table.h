// The table of named actions a settings section may remap to other keys, in the settings' key
// notation (key_names.h). Knows no control beyond its ids, and no window system.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "key_binding.h"
#include "runtime/program.h"

namespace corelib {

// An action the settings may give other keys: `name` is its settings key, `defaultKeys` its
// keys in the same notation as the settings value. The program names them.
using runtime::KeyAction;

struct KeyTable {
    std::vector<KeyBinding> bindings;
    // One line for each settings entry that was refused, names no action, or binds a key that
    // can then no longer be typed.
    std::vector<std::string> complaints;
};

// One or more keys separated by ";", each a single key with optional modifiers ("F2", "Space",
// "Ctrl+R"). Blanks around each key are ignored.
std::expected<std::vector<KeyChord>, std::string> parseKeys(std::string_view text);

// The value the settings hold for an action's name, if any.
using KeySetting = std::function<std::optional<std::string>(std::string_view name)>;

// Every action's keys: the configured ones where they parse and take no key another action
// ends up with, else the defaults. The defaults must parse and not overlap. `entryNames` are the
// names the settings section holds, compared without ASCII case; one that names no action is
// told once and otherwise ignored.
KeyTable resolveKeyTable(std::span<const KeyAction> actions, const KeySetting& configured,
                         std::span<const std::string> entryNames = {});

// The keys as a user reads them: "F2、Space" (or with another separator).
std::string keyListText(std::span<const KeyChord> keys, std::string_view separator = "、");

} // namespace corelib
