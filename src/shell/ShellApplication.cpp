/*
 * Sends every Qt event through the error handler. Exceptions that are not xBase errors are
 * converted first, and without a handler any exception propagates unchanged.
 */
#include "shell/ShellApplication.h"

namespace shell {

xbase::Error asError(const std::exception& e) {
    xbase::Error err;
    err.genCode = 0;
    err.subsystem = "SYSTEM";
    err.subCode.reset();
    err.description = e.what();
    return err;
}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
    for (;;) {
        xbase::Error err;
        try {
            return QApplication::notify(receiver, event);
        } catch (const xbase::Error& e) {
            if (!handler) throw;
            err = e;
        } catch (const std::exception& e) {
            if (!handler) throw;
            err = asError(e);
        }
        // Only Retry loops to deliver the same event again; any other answer reports the event as
        // not handled.
        if (handler->handle(err).kind != core::ErrorHandler::Result::Retry) return false;
    }
}

}  // namespace shell
