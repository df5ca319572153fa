/*
 * Thin wrappers that read a clock field as text, parse it to a number for arithmetic, write
 * results back as text, and start or stop a timer by writing its interval. The countdown and
 * settings code build every change from these calls.
 */
#include "clock_fields.h"

#include "runtime/commands.h"
#include "runtime/generic_routines.h"
#include "runtime/services.h"

namespace clocks {

using runtime::Property;

runtime::OwnedText readField(runtime::ControlRef field) { return runtime::readText(field, Property::text); }

bool isZero(const char* fieldText) { return runtime::textEquals(fieldText, text::zero); }

std::int32_t fieldValue(const char* fieldText) { return runtime::command::textToInt32(fieldText); }

void writeValue(runtime::ControlRef field, double value) {
    auto digits = runtime::command::toText(value);
    runtime::writeText(field, Property::text, digits.c_str());
}

void addToField(runtime::ControlRef field, const char* fieldText, double delta) {
    // The text is parsed to an int32 first and only then widened, so "10" with delta -1 writes the
    // text of 9.
    writeValue(field, static_cast<double>(fieldValue(fieldText)) + delta);
}

void writeConstant(runtime::ControlRef field, const char* text) { runtime::writeText(field, Property::text, text); }

bool isRunning(runtime::ControlRef timer) { return runtime::readInteger(timer, runtime::interval) != 0; }

void setRunning(runtime::ControlRef timer, bool running) {
    // Writing 0 is what stops a timer, and isRunning reads that same interval back.
    runtime::writeInteger(timer, runtime::interval, running ? tickInterval : 0);
}

} // namespace clocks
