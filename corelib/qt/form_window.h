// A top-level window built from a window record. The stored geometry is the outer one, frame
// included; the client area shrinks by whatever frame the window manager adds.
#pragma once

#include <QWidget>
#include <functional>

#include "image/window_layout.h"

namespace corelib {

class FormWindow : public QWidget {
public:
    explicit FormWindow(const image::UnitRecord& record);

    // Called once the window has been closed; the window system then tears it down.
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitIntoFrame();

    QSize outerSize_;
    std::function<void()> onClosed_;
};

} // namespace corelib
