// Decides what each key event of the console's windows does, apart from any window system:
//  - a bound key clicks its own button, in its own window, and nothing else: no other control
//    of any window gets it, neither its press, its repeats nor its release;
//  - while a modal window is up a bound key does nothing at all;
//  - one physical press clicks once, however long the key is held and however the window system
//    reports the repeats. It tracks which keys are down itself: a repeat can arrive unflagged,
//    as a release and a press of the same key carrying the same event time.
// Every other key passes on to the control it is meant for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "key_binding.h"

namespace corelib {

class KeyRouter {
public:
    struct Event {
        KeyChord chord;
        // The same number for a key's press, repeats and release, whatever the modifiers.
        std::uint64_t physicalKey = 0;
        bool press = true;                     // false: released
        bool autoRepeat = false;               // as the window system flags it
        std::uint64_t time = 0;                // the window system's event time in milliseconds; 0 when unknown
        std::optional<std::uint32_t> windowId; // the receiving window; empty for one not ours
        bool modalWindowUp = false;
    };

    enum class Verdict { pass, swallow, click };
    struct Decision {
        Verdict verdict = Verdict::pass;
        std::uint32_t windowId = 0; // the button to click, for Verdict::click
        std::uint32_t unitId = 0;
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    void setBindings(std::vector<KeyBinding> bindings) { bindings_ = std::move(bindings); }
    const std::vector<KeyBinding>& bindings() const { return bindings_; }

    // The binding of a key with exactly these modifiers, or null.
    const KeyBinding* bindingOf(KeyChord chord) const;

    // True when the event must not reach any control: a bound key, or a key held since a bound
    // press (its modifiers may have changed since).
    bool keepsFromControls(const Event& event) const;

    // Decides the event and records what it says about which keys are down.
    Decision decide(const Event& event);

    // The window system will not see the releases of keys held now (it lost the keyboard): the
    // next press of each is a new one.
    void forgetHeldKeys() { down_.clear(); }

private:
    bool releasedAtSameTime(const Event& event) const;
    bool continuesHold(const Event& event) const;

    std::vector<KeyBinding> bindings_;
    std::set<std::uint64_t> down_;                      // keys pressed as a binding and not released since
    std::map<std::uint64_t, std::uint64_t> releasedAt_; // last release time of such keys
};

} // namespace corelib
