/*
 * Keeps one QApplication per process, and arms a zero-delay timer that keeps re-arming itself
 * until a new modal dialog appears, then acts on that dialog.
 */
#include "QtTestApp.h"

#include <QTimer>
#include <QtTest/QTest>

namespace testsupport {

QApplication& qtApp() {
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "truckscale-test";
        static char* argv[] = {name, nullptr};
        // An application made elsewhere is reused; argc and argv are static because QApplication
        // keeps references to them.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        return new QApplication(argc, argv);
    }();
    return *app;
}

void onNextDialog(std::function<void(QWidget*)> f, QWidget* over) {
    QTimer::singleShot(0, [f, over] {
        QWidget* w = QApplication::activeModalWidget();
        // With no modal yet, or only the one to look past, the timer is re-armed for the next
        // event loop pass, so f runs only while an event loop spins.
        if (!w || w == over) {
            onNextDialog(f, over);
            return;
        }
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::qWaitForWindowActive(w, 2000);
        f(w);
    });
}

}  // namespace testsupport
