// The settings' key notation: a key by its name ("F2", "Space", "PgUp") or its character ("G",
// "7", "+"), after any of the modifiers "Ctrl+", "Alt+", "Shift+", "Meta+". Names and modifiers
// compare without ASCII case. Toolkit-free, so every window-system backend reads and shows keys
// alike.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "key_binding.h"

namespace corelib {

// One key with its modifiers; an error says what is wrong with the text.
std::expected<KeyChord, std::string> parseKey(std::string_view text);

// The key in the same notation, modifiers in the order Meta, Ctrl, Alt, Shift: "Ctrl+Shift+F2".
std::string keyText(KeyChord key);

} // namespace corelib
