// Qt's key events in the key rules' own numbers (key_binding.h): Qt numbers keys and modifiers as
// KeyChord does.
#pragma once

#include <QKeyCombination>

#include "corelib/key_binding.h"
#include "corelib/key_router.h"

class QKeyEvent;

namespace corelib {

// The keypad flag is no modifier of a binding: a keypad digit is its digit.
KeyChord chordOf(QKeyCombination key);
QKeyCombination combinationOf(KeyChord chord);

// The event as the key rules see it; its window is left to the window system.
KeyRouter::Event keyEventOf(const QKeyEvent& event);

} // namespace corelib
