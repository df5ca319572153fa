// The scoreboard as a window: the game clock and the shot clock in seven-segment digits that
// grow with the window, and whether the line is alive.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

#include "frame_decoder.h"

namespace scoreboard_sim {

class BoardView : public QWidget {
public:
    explicit BoardView(const QString& lineName);

    void showBoard(const BoardState& board);
    // Dead: the digits go grey and the status reads "no signal".
    void showLink(bool alive, double framesPerSecond);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enterFullScreen();
    void leaveFullScreen();

    std::optional<BoardState> board_;
    QRect normalGeometry_;
    bool fullScreen_ = false;
    bool alive_ = false;
    double framesPerSecond_ = 0;
};

} // namespace scoreboard_sim
