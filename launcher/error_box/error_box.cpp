#include "platform/linux/error_box_library.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

int codeWhenNoDisplay = 255;

// A display that cannot be reached ends in a fatal message, after which the window system would
// abort: the text is on standard error already, so leave with the launcher's own code instead.
void onMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(codeWhenNoDisplay);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void korvaneShowErrorBox(const char* caption, const char* text,
                                                                           int noDisplayExit) {
    codeWhenNoDisplay = noDisplayExit;
    qInstallMessageHandler(onMessage);
    static int argc = 1;
    static char name[] = "korvane-timer";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text),
                    QMessageBox::Ok);
    box.exec();
}

static_assert(std::is_same_v<decltype(&korvaneShowErrorBox), platform::ShowErrorBox>,
              "the box is called through platform::ShowErrorBox");
