/*
 * Raising an event walks a control's bindings and calls the program's sink once per matching
 * binding. Each call is wrapped in an Enter guard, which counts nesting depth and runs the
 * outermost-return hook when the depth falls back to zero. The two free functions map a kind's
 * type id to whether the toolkit shows it and to what a given property holds.
 */
#include "event_dispatch.h"

#include "runtime/properties.h"

namespace corelib {

void EventDispatch::raiseBound(const std::vector<image::Binding>& bindings) {
    for (const auto& binding : bindings) {
        // halted_ is checked for each binding, so a handler that halts the dispatch stops the rest
        // of this loop. With no sink set, every binding is skipped.
        if (binding.event != 0 || halted_ || !events_.plain) continue;
        Enter enter{*this};
        events_.plain(binding.handler);
    }
}

void EventDispatch::raiseBound(const std::vector<image::Binding>& bindings, std::int32_t step) {
    for (const auto& binding : bindings) {
        if (binding.event != 0 || halted_ || !events_.stepped) continue;
        // The guard lives only for this one call, so depth returns to its previous value before
        // the next binding runs.
        Enter enter{*this};
        events_.stepped(binding.handler, step);
    }
}

// Timers are not in this list, so they have no shown part.
bool isVisualKind(std::uint32_t typeId) {
    return typeId == image::typeId::label || typeId == image::typeId::transparentLabel ||
           typeId == image::typeId::editBox || typeId == image::typeId::button || typeId == image::typeId::spinner;
}

PropertyType propertyTypeOf(std::uint32_t typeId, std::uint32_t property) {
    constexpr std::uint32_t textProperty = runtime::number(runtime::Property::text); // a timer's interval too
    constexpr std::uint32_t captionProperty = runtime::number(runtime::Property::caption);
    switch (typeId) {
    case image::typeId::label:
    case image::typeId::transparentLabel:
    case image::typeId::editBox: return property == textProperty ? PropertyType::text : PropertyType::none;
    case image::typeId::button: return property == captionProperty ? PropertyType::text : PropertyType::none;
    // Writing a timer's text-numbered property therefore sets an integer, which is its interval.
    case image::typeId::timer: return property == textProperty ? PropertyType::integer : PropertyType::none;
    default: return PropertyType::none;
    }
}

} // namespace corelib
