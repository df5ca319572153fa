#include "start_stop_reset.h"

#include "clock_fields.h"
#include "ui/window_ids.h"

namespace clocks {

using namespace ui::mainWindow;

void gameClockToggle() { setRunning(时钟1, !isRunning(时钟1)); }

void shotClockToggle() { setRunning(时钟2, !isRunning(时钟2)); }

// One minute and ten seconds. The writes go seconds, minutes, tenths: the order a reset's
// property trace records and its tests expect.
void gameClockReset() {
    writeConstant(节秒, text::ten);
    writeConstant(节分, text::one);
    writeConstant(节跑秒, text::zero);
}

void shotClockReset() {
    writeConstant(进攻秒, text::fourteen);
    writeConstant(进攻跑秒, text::zero);
}

} // namespace clocks
