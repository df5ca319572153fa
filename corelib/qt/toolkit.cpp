// The Qt toolkit under the runtime: the display check, the application object and its icon, and
// the session's ways onto the windows' thread.
#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QWidget>

#include <memory>

#include "corelib/toolkit.h"
#include "display_check.h"

namespace corelib {
namespace {

class QtToolkit final : public Toolkit {
public:
    QtToolkit() {
        static int argc = 1;
        static char name[] = "korvane-timer";
        static char* argv[] = {name, nullptr};
        requireDisplay();
        {
            DisplayFailureGuard guard;
            app_ = std::make_unique<QApplication>(argc, argv);
        }
        // The windows store no icon of their own; both show the application's.
        QIcon icon;
        for (int size : {16, 32, 64}) icon.addFile(QString(":/korvane-timer/korvane-timer-%1.png").arg(size));
        QApplication::setWindowIcon(icon);
    }

    void runOnUiThread(std::function<void()> work) override {
        QMetaObject::invokeMethod(app_.get(), std::move(work), Qt::QueuedConnection);
    }

    void closeRuntimeBox() override {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    }

private:
    std::unique_ptr<QApplication> app_;
};

} // namespace

std::unique_ptr<Toolkit> startToolkit() { return std::make_unique<QtToolkit>(); }

} // namespace corelib
