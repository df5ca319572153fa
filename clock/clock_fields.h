// The clock state lives in the main window: each field is a display label's text, and a clock
// runs while its timer's interval is not 0.
#pragma once

#include <cstdint>

#include "runtime/owned.h"
#include "runtime/values.h"

namespace clocks {

inline constexpr std::int32_t tickInterval = 100; // milliseconds

runtime::OwnedText readField(runtime::ControlRef field);

// Zero only when the text is exactly "0": "00" and "" are not zero.
bool isZero(const char* fieldText);

// The field's value as a 32-bit integer.
std::int32_t fieldValue(const char* fieldText);

// Writes a computed value as plain decimal text.
void writeValue(runtime::ControlRef field, double value);

// Writes `value + delta`, computed in double precision.
void addToField(runtime::ControlRef field, const char* fieldText, double delta);

void writeConstant(runtime::ControlRef field, const char* text);

bool isRunning(runtime::ControlRef timer);
void setRunning(runtime::ControlRef timer, bool running);

// Constant texts the clock writes and compares; the program image stores each once.
namespace text {
inline constexpr const char* zero = "0";
inline constexpr const char* one = "1";
inline constexpr const char* nine = "9";
inline constexpr const char* ten = "10";
inline constexpr const char* fourteen = "14";
inline constexpr const char* fiftyNine = "59";
inline constexpr const char* twentyFour = "24";
} // namespace text

// What a tick takes off the field it counts down.
inline constexpr double countStep = 1.0;

} // namespace clocks
