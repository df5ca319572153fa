// The main window's five clock displays in a headless runtime, set and read as times.
#pragma once

#include <string>

#include "support/headless_runtime.h"
#include "ui/window_ids.h"

namespace testing_support {

inline void setGame(HeadlessRuntime& rt, const std::string& minutes, const std::string& seconds,
                    const std::string& tenths) {
    namespace m = ui::mainWindow;
    rt.setText(m::节分, minutes);
    rt.setText(m::节秒, seconds);
    rt.setText(m::节跑秒, tenths);
}

inline void setShot(HeadlessRuntime& rt, const std::string& seconds, const std::string& tenths) {
    namespace m = ui::mainWindow;
    rt.setText(m::进攻秒, seconds);
    rt.setText(m::进攻跑秒, tenths);
}

// minutes:seconds.tenths and seconds.tenths, with the fields' own texts.
inline std::string gameClock(const HeadlessRuntime& rt) {
    namespace m = ui::mainWindow;
    return rt.text(m::节分) + ":" + rt.text(m::节秒) + "." + rt.text(m::节跑秒);
}

inline std::string shotClock(const HeadlessRuntime& rt) {
    namespace m = ui::mainWindow;
    return rt.text(m::进攻秒) + "." + rt.text(m::进攻跑秒);
}

} // namespace testing_support
