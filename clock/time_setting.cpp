/*
 * Handlers of the settings window. Each spinner adds its step to one edit box and clamps the
 * result to that box's range. Confirming copies the five boxes to the main window's fields and
 * then destroys the settings window.
 */
#include "time_setting.h"

#include "clock_fields.h"
#include "runtime/commands.h"
#include "runtime/services.h"
#include "ui/window_ids.h"

namespace clocks {
namespace {

namespace s = ui::settingsWindow;
namespace m = ui::mainWindow;

void spin(runtime::ControlRef box, std::int32_t step, const char* upperLimit) {
    // The box is read anew after each write, so the clamps see the stepped value. For example, 58
    // stepped by +5 is written as 63 and then replaced by "59".
    addToField(box, readField(box).c_str(), static_cast<double>(step));
    if (fieldValue(readField(box).c_str()) < 0) writeConstant(box, text::zero);
    // A null limit skips the upper clamp. The limit text is compared as a number but written back
    // as that exact text.
    if (upperLimit && fieldValue(readField(box).c_str()) > fieldValue(upperLimit)) writeConstant(box, upperLimit);
}

void copyField(runtime::ControlRef from, runtime::ControlRef to) {
    auto value = readField(from);
    // The display receives the box's text as it stands, with no parsing or clamping on the way.
    writeConstant(to, value.c_str());
}

} // namespace

void openSettings() { runtime::command::loadWindow(s::self); }

void minutesSpin(std::int32_t step) { spin(s::编辑框1, step, nullptr); }
void secondsSpin(std::int32_t step) { spin(s::编辑框2, step, text::fiftyNine); }
void tenthsSpin(std::int32_t step) { spin(s::编辑框3, step, text::nine); }
void shotSecondsSpin(std::int32_t step) { spin(s::编辑框4, step, text::twentyFour); }
void shotTenthsSpin(std::int32_t step) { spin(s::编辑框5, step, text::nine); }

void confirmSettings() {
    copyField(s::编辑框1, m::节分);
    copyField(s::编辑框2, m::节秒);
    copyField(s::编辑框3, m::节跑秒);
    copyField(s::编辑框4, m::进攻秒);
    copyField(s::编辑框5, m::进攻跑秒);
    // All copies finish before the window is destroyed, while its boxes can still be read.
    runtime::command::destroyWindow(s::self);
}

} // namespace clocks
