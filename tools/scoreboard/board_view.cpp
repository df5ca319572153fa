#include "board_view.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "board_texts.h"

namespace scoreboard_sim {
namespace {

const QColor background(16, 16, 16);
const QColor gameLit(255, 48, 32);
const QColor shotLit(255, 176, 32);
const QColor unlit(44, 30, 28);
const QColor stale(96, 96, 96);
const QColor aliveColour(64, 210, 64);
const QColor deadColour(235, 40, 40);

// The largest digit font whose segments for `text` fit into `box`, drawn centred: unlit segments
// first, then the text over them in `lit`, if given.
void drawDigits(QPainter& painter, const QRectF& box, const std::string& text, std::optional<QColor> lit) {
    const QString segments = QString::fromStdString(unlitSegments(text));
    QFont font(QStringLiteral("DSEG7 Classic"));
    font.setPixelSize(100);
    const QFontMetricsF probe(font);
    const double scale =
        std::min(box.width() * 0.92 / probe.horizontalAdvance(segments), box.height() * 0.8 / probe.height());
    font.setPixelSize(std::max(1, static_cast<int>(100 * scale)));
    painter.setFont(font);
    painter.setPen(unlit);
    painter.drawText(box, Qt::AlignCenter, segments);
    if (!lit) return;
    painter.setPen(*lit);
    painter.drawText(box, Qt::AlignCenter, QString::fromStdString(text));
}

} // namespace

BoardView::BoardView(const QString& lineName) {
    setWindowTitle(QStringLiteral("Scoreboard ") + lineName);
    resize(640, 400);
    setMinimumSize(160, 100);
}

void BoardView::showBoard(const BoardState& board) {
    board_ = board;
    update();
}

void BoardView::showLink(bool alive, double framesPerSecond) {
    if (alive == alive_ && (!alive || qRound(framesPerSecond * 10) == qRound(framesPerSecond_ * 10))) return;
    alive_ = alive;
    framesPerSecond_ = framesPerSecond;
    update();
}

void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), background);

    const QRectF all = QRectF(rect()).adjusted(width() * 0.04, height() * 0.03, -width() * 0.04, -height() * 0.02);
    const QRectF game(all.left(), all.top(), all.width(), all.height() * 0.52);
    const QRectF shot(all.left(), game.bottom(), all.width(), all.height() * 0.34);
    const QRectF status(all.left(), shot.bottom(), all.width(), all.height() * 0.14);

    // Before the first frame only the dark segments show; after silence the last state stays,
    // greyed, so nobody takes it for the running clock.
    const BoardState zero{0, 0, 0, 0, 0};
    const BoardState& board = board_ ? *board_ : zero;
    const auto colour = [&](const QColor& live) {
        return board_ ? std::optional(alive_ ? live : stale) : std::nullopt;
    };
    drawDigits(painter, game, gameClockText(board), colour(gameLit));
    drawDigits(painter, shot, shotClockText(board), colour(shotLit));

    QFont font = this->font();
    font.setPixelSize(std::max(8, static_cast<int>(status.height() * 0.6)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(alive_ ? aliveColour : deadColour);
    const QString text =
        alive_ ? QStringLiteral("● %1 frames/s").arg(framesPerSecond_, 0, 'f', 1) : QStringLiteral("● no signal");
    painter.drawText(status, Qt::AlignCenter, text);
}

void BoardView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11 && !fullScreen_)
        enterFullScreen();
    else if ((event->key() == Qt::Key_F11 || event->key() == Qt::Key_Escape) && fullScreen_)
        leaveFullScreen();
    else
        QWidget::keyPressEvent(event);
}

// The screen's geometry as well as the state: without a window manager to honour the state, the
// board still covers the screen it is on (and the state never reads as full screen, hence a flag
// of our own).
void BoardView::enterFullScreen() {
    fullScreen_ = true;
    normalGeometry_ = geometry();
    const QRect whole = screen()->geometry();
    showFullScreen();
    setGeometry(whole);
}

void BoardView::leaveFullScreen() {
    fullScreen_ = false;
    showNormal();
    if (normalGeometry_.isValid()) setGeometry(normalGeometry_);
}

} // namespace scoreboard_sim
