/*
 * Runs the board in a Qt window until the window closes or the time is up. A socket notifier on
 * the line's descriptor passes each readable burst through the reader into the view. A 100 ms
 * timer asks the reader's link monitor for the link state, repaints it, and reports changes on
 * standard error. Both lambdas capture locals by reference, so they are valid only while exec
 * runs. An optional single-shot timer quits after the requested seconds.
 */
#include "display_mode.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "board_view.h"

namespace scoreboard_sim {

int runDisplay(const Options& options, const BoardLine& line, FrameReader& reader) {
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals that could go away first; argv ends in nullptr as C's convention requires.
    static int argc = 1;
    static char name[] = "korvane-scoreboard";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    BoardView view(QString::fromStdString(line.name()));
    view.show();

    QSocketNotifier incoming(line.fd(), QSocketNotifier::Read);
    QObject::connect(&incoming, &QSocketNotifier::activated, [&] {
        const auto board = reader.readAvailable();
        if (!board) {
            // The window stays, showing "no signal", so whoever watches it sees what happened.
            std::fprintf(stderr, "korvane-scoreboard: %s: %s\n", line.name().c_str(), board.error().c_str());
            // With the notifier off, the failed line is not read again on every later event.
            incoming.setEnabled(false);
        } else if (*board) {
            view.showBoard(**board);
        }
    });

    // The link state is told on standard error as it changes, for whoever runs it without looking.
    bool wasAlive = false;
    QTimer linkCheck;
    QObject::connect(&linkCheck, &QTimer::timeout, [&] {
        const auto now = LinkMonitor::Clock::now();
        const bool alive = reader.monitor().alive(now);
        view.showLink(alive, reader.monitor().framesPerSecond(now));
        if (alive != wasAlive) {
            std::fprintf(stderr, "%s\n", alive ? "signal" : "no signal");
            wasAlive = alive;
        }
    });
    // 100 ms is well under the monitor's 500 ms silence limit, so "no signal" appears soon after
    // frames stop.
    linkCheck.start(100);

    if (options.seconds > 0) {
        // Clamping keeps the cast to int defined: 3e6 seconds would be 3e9 ms, above INT_MAX
        // (about 2.1e9).
        const double ms = std::min(options.seconds * 1000, static_cast<double>(std::numeric_limits<int>::max()));
        QTimer::singleShot(static_cast<int>(ms), &app, &QApplication::quit);
    }
    return app.exec();
}

} // namespace scoreboard_sim
