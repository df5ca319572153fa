// Property numbers of the runtime's property services.
#pragma once

#include <cstdint>

namespace runtime {

enum class Property : std::uint32_t {
    text = 8,     // label and edit box text; a timer's interval in milliseconds
    caption = 10, // button caption
};

// A timer's interval shares the text property's number.
inline constexpr Property interval = Property::text;

// The number as the property services carry it.
constexpr std::uint32_t number(Property p) { return static_cast<std::uint32_t>(p); }

} // namespace runtime
