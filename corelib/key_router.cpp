#include "key_router.h"

#include <algorithm>

namespace corelib {

const KeyBinding* KeyRouter::bindingOf(KeyChord chord) const {
    const auto it = std::ranges::find(bindings_, chord, &KeyBinding::key);
    return it == bindings_.end() ? nullptr : &*it;
}

// Only a repeat's release and press pair share one event time; no hand releases and presses a
// key again within the same millisecond.
bool KeyRouter::releasedAtSameTime(const Event& event) const {
    const auto released = releasedAt_.find(event.physicalKey);
    return event.time != 0 && released != releasedAt_.end() && released->second == event.time;
}

// A press that is no new physical press: the key is still down, the window system calls it a
// repeat, or it is the second half of a repeat's release and press pair.
bool KeyRouter::continuesHold(const Event& event) const {
    return down_.contains(event.physicalKey) || event.autoRepeat || releasedAtSameTime(event);
}

bool KeyRouter::keepsFromControls(const Event& event) const {
    return bindingOf(event.chord) || down_.contains(event.physicalKey) || (event.press && releasedAtSameTime(event));
}

KeyRouter::Decision KeyRouter::decide(const Event& event) {
    const Decision swallow{Verdict::swallow};
    if (!keepsFromControls(event)) return {};
    if (!event.press) {
        // A release flagged as a repeat's keeps the key down; a real one ends the hold.
        if (event.autoRepeat) return swallow;
        if (down_.erase(event.physicalKey) > 0 && event.time != 0) releasedAt_[event.physicalKey] = event.time;
        return swallow;
    }
    const bool repeat = continuesHold(event);
    down_.insert(event.physicalKey);
    const KeyBinding* binding = bindingOf(event.chord);
    if (repeat || !binding || event.modalWindowUp || event.windowId != binding->windowId) return swallow;
    return {Verdict::click, binding->windowId, binding->unitId};
}

} // namespace corelib
