/*
 * Decides what happens to a run-time error. quietCase sorts out the substitutable cases, and
 * ERRORSYS installs them as the runtime's error hook. ErrorHandler::handle answers the same cases
 * before it builds the report, writes Error.log and asks the operator through the dialog. The
 * running_ flag blocks re-entry while a report is in progress.
 */
#include "core/ErrorHandler.h"

#include <cstdio>
#include <cstdlib>

#include "core/ErrorTables.h"
#include "ports/WholeFile.h"
#include "xbase/Dates.h"

namespace core {

QuietCase quietCase(const xbase::Error& e) {
    if (e.genCode == xbase::EG_ZERODIV) return QuietCase::ZeroDivision;
    // Both network cases need canDefault, since they answer with a substitute value; without it
    // the error goes to the dialog.
    if (e.genCode == xbase::EG_OPEN && (e.osCode == 32 || e.osCode == 5) && e.canDefault)
        return QuietCase::NetworkError;
    if (e.genCode == xbase::EG_APPENDLOCK && e.canDefault) return QuietCase::NetworkError;
    return QuietCase::None;
}

ErrorHandler::ErrorHandler(core::Context& cx, ErrorDialog& dialog) : cx_(cx), dialog_(dialog) {
    // The default exit flushes every C stream, then ends at once without running destructors or
    // atexit handlers.
    terminate = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    gather = gatherSystemFacts;
    openTables = [&cx] { return openTablesOf(cx); };
}

ErrorReport ErrorHandler::buildReport(const xbase::Error& e) {
    ReportInput in;
    in.error = e;
    gather(in);
    auto now = cx_.clock.now();
    in.date = xbase::dtoc(now.jdn, "dd/mm/yyyy");
    in.time = xbase::clockTime(now.secondsOfDay);
    in.secondsFromStart =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - cx_.startedAt).count();
    // An error that unwound procedures is reported with the tables open when it was
    // raised: the screens it left have closed theirs by now.
    const bool unwound = cx_.procedures().keptAtError();
    in.callers = cx_.procedures().takeCallersAtError();
    // unwound was read before takeCallersAtError ran. It picks the snapshot kept at the error over
    // the live work areas, which are listed only when openTables is set.
    if (unwound)
        in.tables = cx_.tablesAtError();
    else if (openTables)
        in.tables = openTables();
    if (classesInUse) in.classes = classesInUse();
    in.staticVariables = cx_.rt().variables().size();
    return buildErrorReport(in);
}

ErrorHandler::Result ErrorHandler::handle(const xbase::Error& e) {
    // Quiet cases are answered before the re-entry check, so a quiet error arriving while the
    // handler runs is still substituted rather than ending the process.
    switch (quietCase(e)) {
        case QuietCase::ZeroDivision: return {Result::Substitute, xbase::Value::integer(0)};
        case QuietCase::NetworkError: cx_.netErr = true; return {Result::Substitute, xbase::Value::logical(false)};
        case QuietCase::None: break;
    }
    if (running_) {
        // An error while the handler runs: nothing it does can be trusted any more.
        terminate(1);
        return {Result::Default, {}};
    }
    running_ = true;
    // Reset clears running_ on every way out of handle, returns and exceptions alike.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};

    // The message names the source line of the buildReport call, two lines below, padded to three
    // places.
    const int buildLine = __LINE__ + 2;
    try {
        report_ = buildReport(e);
    } catch (const xbase::Error& inner) {
        char line[8];
        std::snprintf(line, sizeof line, "%3d", buildLine);
        cx_.ui.message("  ERROR", xbase::ERRORMESSAGE(inner) + " from Errorsys, line:" + line, ports::MsgKind::Stop);
        terminate(1);
        return {Result::Default, {}};
    } catch (const std::exception& inner) {
        char line[8];
        std::snprintf(line, sizeof line, "%3d", buildLine);
        cx_.ui.message("  ERROR", std::string(inner.what()) + " from Errorsys, line:" + line, ports::MsgKind::Stop);
        terminate(1);
        return {Result::Default, {}};
    }
    ports::writeWhole(logPath, report_.text);  // a failure to write is not reported
    auto openLog = [this] { cx_.launcher.launch("notepad " + logPath); };
    ErrorChoice c = dialog_.ask(xbase::placedMessage(e), report_.stackLines, e.canRetry, e.canDefault, openLog);
    // Retry is honoured only once the event loop runs; before that the process ends, as it does
    // for Quit.
    if (c == ErrorChoice::Retry && eventLoopRunning) return {Result::Retry, {}};
    if (c == ErrorChoice::Default) return {Result::Default, {}};
    terminate(1);
    return {Result::Default, {}};
}

void ERRORSYS(core::Context& cx) {
    cx.rt().setErrorHook([&cx](const xbase::Error& e) -> std::optional<xbase::Value> {
        switch (quietCase(e)) {
            case QuietCase::ZeroDivision: return xbase::Value::integer(0);
            case QuietCase::NetworkError: cx.netErr = true; return xbase::Value::logical(false);
            case QuietCase::None: break;
        }
        // Every other error is left to the runtime's own handling.
        return std::nullopt;
    });
}

}  // namespace core
