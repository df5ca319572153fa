/*
 * Draws two stacked push-button panels with arrow indicators and turns left-button presses on them
 * into steps passed to the callback. A press picks the arrow under the pointer, records it in
 * held_, starts the repeat timer at the style's first-repeat threshold and steps once. Each timer
 * tick restarts the timer at the style's repeat rate and steps only while the pointer is over the
 * held arrow. Release, disabling and hiding all go through stop(), which clears the held state and
 * repaints.
 */
#include "spinner_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>
#include <algorithm>

namespace corelib {

SpinnerWidget::SpinnerWidget(std::function<void(std::int32_t)> onStep, QWidget* parent)
    : QWidget(parent), onStep_(std::move(onStep)) {
    // NoFocus keeps a click on the arrows from taking keyboard focus away from the control that
    // has it.
    setFocusPolicy(Qt::NoFocus);
}

SpinnerWidget::Arrow SpinnerWidget::arrowAt(QPoint position) const {
    if (!rect().contains(position)) return Arrow::none;
    // The split matches arrowRect: with height 48, half is 24, so y 0..23 is the up arrow and
    // 24..47 the down arrow.
    return position.y() < height() / 2 ? Arrow::up : Arrow::down;
}

QRect SpinnerWidget::arrowRect(Arrow arrow) const {
    const int half = height() / 2;
    // The lower rect takes height minus half so an odd height leaves no gap: height 49 gives up
    // rows 0..23 and down rows 24..48.
    return arrow == Arrow::up ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
}

void SpinnerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const Arrow arrow : {Arrow::up, Arrow::down}) {
        QStyleOptionButton panel;
        panel.initFrom(this);
        panel.rect = arrowRect(arrow);
        // Only the held arrow with the pointer still on it draws pressed; dragging off pops it up
        // without ending the hold.
        const bool sunken = held_ == arrow && pointerOnHeld_;
        panel.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &painter, this);

        QStyleOption indicator;
        indicator.initFrom(this);
        // The indicator is a square half the panel's shorter side, centred on the panel; a sunken
        // panel shifts it one pixel down and right.
        const int side = std::min(panel.rect.width(), panel.rect.height()) / 2;
        indicator.rect = QRect(0, 0, side, side);
        indicator.rect.moveCenter(panel.rect.center());
        if (sunken) indicator.rect.translate(1, 1);
        style()->drawPrimitive(arrow == Arrow::up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &indicator, &painter, this);
    }
}

void SpinnerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A point outside the widget maps to Arrow::none, and press then only stops.
    press(arrowAt(event->position().toPoint()));
}

// A quick second press steps once, as any press does. Qt delivers it as a double click in place
// of the press; should a plain press come before it all the same, it is counted once.
void SpinnerWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (held_ == Arrow::none) mousePressEvent(event);
}

void SpinnerWidget::press(Arrow arrow) {
    // Stopping first clears any earlier hold, so the timer and held state start fresh for the new
    // arrow.
    stop();
    if (arrow == Arrow::none) return;
    held_ = arrow;
    pointerOnHeld_ = true;
    update();
    // The first wait is the style's click threshold; timerEvent switches to the repeat rate after
    // that first tick.
    repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this), this);
    step();
}

// Called last wherever it is called: the handler may close this spinner's window.
void SpinnerWidget::step() {
    if (onStep_ && held_ != Arrow::none) onStep_(held_ == Arrow::up ? 1 : -1);
}

void SpinnerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (held_ == Arrow::none) return;
    const bool on = arrowAt(event->position().toPoint()) == held_;
    if (on != pointerOnHeld_) {
        pointerOnHeld_ = on;
        update();
    }
}

void SpinnerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) stop();
}

void SpinnerWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() != repeat_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this), this);
    // The timer keeps running while the pointer is off the arrow, so moving back onto it resumes
    // stepping without a new press.
    if (pointerOnHeld_) step();
}

void SpinnerWidget::changeEvent(QEvent* event) {
    // A disabled or hidden widget may never see the release, so the hold is ended here.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) stop();
    QWidget::changeEvent(event);
}

void SpinnerWidget::hideEvent(QHideEvent* event) {
    stop();
    QWidget::hideEvent(event);
}

void SpinnerWidget::stop() {
    repeat_.stop();
    // The timer is stopped even when nothing is held; the repaint happens only on a real change.
    if (held_ == Arrow::none) return;
    held_ = Arrow::none;
    pointerOnHeld_ = false;
    update();
}

} // namespace corelib
