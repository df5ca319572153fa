// What the session needs from the toolkit under the windows, besides the window system: started
// before the first window, a way onto the thread that runs the windows, and the runtime's own box. One implementation per backend folder, chosen by CMake.
#pragma once

#include <functional>
#include <memory>

namespace corelib {

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // From any thread: `work` runs on the thread that runs the windows, from its message loop
    // (also a modal box's). Does not wait for it.
    virtual void runOnUiThread(std::function<void()> work) = 0;

    // Closes a modal box of the runtime's own (a runtime error's) if one is up. On the UI thread.
    virtual void closeRuntimeBox() = 0;
};

// Starts the toolkit before the first window; may end the process when it cannot run here.
std::unique_ptr<Toolkit> startToolkit();

} // namespace corelib
