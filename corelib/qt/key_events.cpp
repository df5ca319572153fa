#include "key_events.h"

#include <QKeyEvent>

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

KeyRouter::Event keyEventOf(const QKeyEvent& event) {
    KeyRouter::Event key;
    key.chord = chordOf(QKeyCombination(event.modifiers(), static_cast<Qt::Key>(event.key())));
    // The physical key: X and Win32 give a scan code that stays the same while modifiers change;
    // synthetic events have none, and their key code stands in.
    if (const quint32 scanCode = event.nativeScanCode(); scanCode != 0)
        key.physicalKey = (std::uint64_t{1} << 32) | scanCode;
    else
        key.physicalKey = static_cast<std::uint32_t>(event.key());
    key.press = event.type() != QEvent::KeyRelease;
    key.autoRepeat = event.isAutoRepeat();
    key.time = event.timestamp();
    return key;
}

} // namespace corelib
