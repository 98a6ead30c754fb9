#pragma once
// The Qt application object of the program. An xBase error (or any other exception)
// escaping a slot or an event handler reaches the error handler here instead of ending
// the process: Retry delivers the event again, Default drops it, Quit ends the process.
#include <QApplication>

#include "core/ErrorHandler.h"

namespace shell {

class ShellApplication : public QApplication {
public:
    ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    core::ErrorHandler* handler = nullptr;
};

// An exception that is not an xBase error, as an error object the handler can report.
xbase::Error asError(const std::exception& e);

}  // namespace shell
