// Qt's form of the key numbers the key rules use: Qt numbers keys and modifiers as KeyChord does.
#pragma once

#include <QKeyCombination>

#include "corelib/key_binding.h"

namespace corelib {

// The keypad flag is no modifier of a binding: a keypad digit is its digit.
KeyChord chordOf(QKeyCombination key);
QKeyCombination combinationOf(KeyChord chord);

} // namespace corelib
