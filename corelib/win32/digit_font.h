// The display font. Layouts name "DigifaceWide"; where that face is not installed, the
// seven-segment face carried in this library stands in (same wide digits), registered for this
// process alone.
#pragma once

#include <string>

namespace corelib::win32 {

// The face to ask for in place of `face`: the face itself when it is installed or has no known
// stand-in. Registers the carried font the first time it is needed.
std::wstring installedFace(const std::wstring& face);

// Registers the carried font for this process, once; false when the system refused it.
bool registerDigitFont();

} // namespace corelib::win32
