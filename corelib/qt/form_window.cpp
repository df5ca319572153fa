#include "form_window.h"

#include <QCloseEvent>
#include <variant>

#include "controls.h"
#include "text_codec.h"

namespace corelib {

FormWindow::FormWindow(const image::UnitRecord& record) : outerSize_(record.width, record.height) {
    const auto* properties = std::get_if<image::WindowProperties>(&record.properties);
    const image::WindowProperties defaults;
    const image::WindowProperties& p = properties ? *properties : defaults;
    setWindowTitle(textFromGbk(p.caption));
    if (p.background != image::defaultColour) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colourFrom(p.background));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    // Controls sit at absolute positions, so the window does not resize.
    setFixedSize(outerSize_);
    move(record.left, record.top); // a window's position is its frame's top-left
    setEnabled((record.flags & image::unitFlag::disabled) == 0);
}

bool FormWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        fitIntoFrame(); // the frame's extent is known only once the window manager has framed us
        break;
    default: break;
    }
    return handled;
}

void FormWindow::fitIntoFrame() {
    if (!isVisible()) return;
    const QSize margins = frameGeometry().size() - size();
    if (margins.width() <= 0 && margins.height() <= 0) return;
    const QSize client = (outerSize_ - margins).expandedTo(QSize(1, 1));
    if (client != size()) setFixedSize(client);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (auto onClosed = std::move(onClosed_)) {
        onClosed_ = nullptr;
        onClosed();
    }
}

} // namespace corelib
