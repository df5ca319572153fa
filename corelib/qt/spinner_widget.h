// The spinner control: an up arrow over a down arrow. A press on either steps once at once, and
// holding it keeps stepping at the style's spin-box repeat rate for as long as the pointer stays
// on that arrow.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace corelib {

class SpinnerWidget : public QWidget {
public:
    // `onStep` gets +1 for the upper arrow and -1 for the lower.
    SpinnerWidget(std::function<void(std::int32_t step)> onStep, QWidget* parent);

    QSize sizeHint() const override { return {40, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Arrow { none, up, down };

    Arrow arrowAt(QPoint position) const;
    QRect arrowRect(Arrow arrow) const;
    void press(Arrow arrow);
    void stop();
    void step();

    std::function<void(std::int32_t)> onStep_;
    Arrow held_ = Arrow::none;
    bool pointerOnHeld_ = false;
    QBasicTimer repeat_;
};

} // namespace corelib
