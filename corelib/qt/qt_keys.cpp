/*
 * Converts between Qt key combinations and KeyChord by plain casts, which the static_asserts make
 * valid by pinning Qt's modifier bits and key codes to KeyChord's; chordOf masks modifiers with
 * keyModifier::all, so Ctrl with keypad 5 gives key '5' with Control only.
 */
#include "qt_keys.h"

namespace corelib {

static_assert(keyModifier::shift == Qt::ShiftModifier && keyModifier::control == Qt::ControlModifier &&
              keyModifier::alt == Qt::AltModifier && keyModifier::meta == Qt::MetaModifier);
static_assert(Qt::Key_Space == 0x20 && Qt::Key_G == 'G' && Qt::Key_Escape == 0x01000000 && Qt::Key_F1 == 0x01000030);

KeyChord chordOf(QKeyCombination key) {
    return {static_cast<std::uint32_t>(key.key()),
            static_cast<std::uint32_t>(key.keyboardModifiers().toInt()) & keyModifier::all};
}

QKeyCombination combinationOf(KeyChord chord) {
    return QKeyCombination(Qt::KeyboardModifiers::fromInt(static_cast<int>(chord.modifiers)),
                           static_cast<Qt::Key>(chord.key));
}

} // namespace corelib
