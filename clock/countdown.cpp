/*
 * Per-tick countdown for the two clocks. Each tick reads all of its fields as text before writing
 * any of them. It then takes one tenth off, borrowing from the next larger field when the smaller
 * ones are zero, and stops its own timer once every field reads "0". Each branch makes one change
 * and returns, so a tick never decrements two fields.
 */
#include "countdown.h"

#include "clock_fields.h"
#include "ui/window_ids.h"

namespace clocks {

using namespace ui::mainWindow;

void gameClockTick() {
    auto minutes = readField(节分);
    auto seconds = readField(节秒);
    auto tenths = readField(节跑秒);

    if (isZero(minutes.c_str()) && isZero(seconds.c_str()) && isZero(tenths.c_str())) {
        setRunning(时钟1, false);
        return;
    }
    if (!isZero(tenths.c_str())) {
        addToField(节跑秒, tenths.c_str(), -countStep);
        return;
    }
    if (!isZero(seconds.c_str())) {
        // Borrowing a second refills the tenths, so 1:10.0 becomes 1:09.9.
        addToField(节秒, seconds.c_str(), -countStep);
        writeConstant(节跑秒, text::nine);
        return;
    }
    // Minutes are compared as a number here, so text such as "00" with zero seconds and tenths
    // neither stops the timer nor changes anything.
    if (fieldValue(minutes.c_str()) > 0) {
        addToField(节分, minutes.c_str(), -countStep);
        writeConstant(节秒, text::fiftyNine);
        writeConstant(节跑秒, text::nine);
    }
}

void shotClockTick() {
    auto seconds = readField(进攻秒);
    auto tenths = readField(进攻跑秒);

    if (isZero(seconds.c_str()) && isZero(tenths.c_str())) {
        setRunning(时钟2, false);
        return;
    }
    // Tenths at zero borrow a second, so 14.0 becomes 13.9.
    if (isZero(tenths.c_str())) {
        addToField(进攻秒, seconds.c_str(), -countStep);
        writeConstant(进攻跑秒, text::nine);
        return;
    }
    addToField(进攻跑秒, tenths.c_str(), -countStep);
}

} // namespace clocks
