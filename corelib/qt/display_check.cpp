/*
 * Ends the process with noDisplayExit and a hint when no display is named, or, while a
 * DisplayFailureGuard lives, when Qt reports a fatal message; the guard chains to the previously
 * installed message handler.
 */
#include "display_check.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/display_environment.h"

namespace corelib {
namespace {

QtMessageHandler previous = nullptr;

[[noreturn]] void endWithoutDisplay() {
    std::fputs("korvane-timer: no display: the console needs an X11 or Wayland display.\n"
               "Without one, run it on a virtual X server: xvfb-run -a korvane-timer\n"
               "(scripts/run.sh in the source tree does this).\n",
               stderr);
    // _Exit runs no atexit handlers and flushes nothing, so every stream is flushed first.
    std::fflush(nullptr);
    std::_Exit(noDisplayExit);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        endWithoutDisplay();
    }
    // Non-fatal messages go to the earlier handler, or are printed in Qt's default format when
    // there was none.
    if (previous)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

} // namespace

void requireDisplay() {
    if (platform::windowSystemNamed()) return;
    endWithoutDisplay();
}

DisplayFailureGuard::DisplayFailureGuard() { previous = qInstallMessageHandler(onMessage); }

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previous);
    previous = nullptr;
}

} // namespace corelib
