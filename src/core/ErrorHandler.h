#pragma once
// The one handler of every run-time error that the code does not handle itself
// (ERRORSYS installs it, ERRORDIALOG is the handler). Three cases are quiet: a division
// by zero gives 0; an open refused by a sharing violation or an access denial, and a
// failed append lock, set the network-error flag and give false so that the retrying
// helpers try again. Every other error writes Error.log and asks the operator: Quit ends
// the process with exit code 1, Retry tries the failed operation again, Default lets it
// give its default result. An error inside the handler ends the process at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/ErrorReport.h"
#include "xbase/Error.h"

namespace core {

enum class QuietCase { None, ZeroDivision, NetworkError };
QuietCase quietCase(const xbase::Error& e);

enum class ErrorChoice { Quit, Retry, Default };

// The Quit / Retry / Default dialog. `openLog` opens Error.log in the text editor
// without closing the dialog.
class ErrorDialog {
public:
    virtual ~ErrorDialog() = default;
    virtual ErrorChoice ask(const std::string& message, const std::vector<std::string>& stackLines, bool canRetry,
                            bool canDefault, const std::function<void()>& openLog) = 0;
};

class ErrorHandler {
public:
    ErrorHandler(core::Context& cx, ErrorDialog& dialog);

    struct Result {
        enum Kind { Substitute, Retry, Default } kind;
        xbase::Value value;  // for Substitute: 0 for a division by zero, .F. for a network error
    };
    // ERRORDIALOG: the quiet cases, or the report and the operator's choice. Quit (or an
    // error inside the handler) ends the process through `terminate`.
    Result handle(const xbase::Error& e);

    // Where the report is written (the current folder's Error.log).
    std::string logPath = "Error.log";
    // True once the main event loop runs; before that Retry ends the process too.
    bool eventLoopRunning = false;
    // Ends the process with an exit code; never returns in the program.
    std::function<void(int)> terminate;
    // Fills the report's facts; replaceable so that tests can make it fail.
    std::function<void(ReportInput&)> gather;
    // The open tables for "DataBases in use" (those of the work areas unless replaced;
    // an error that unwound procedures shows those open when it was raised) and the
    // window classes for "Classes in use".
    std::function<std::vector<OpenTable>()> openTables;
    std::function<std::vector<std::string>()> classesInUse;

    // The last report written (for tests and the dialog).
    const ErrorReport& lastReport() const { return report_; }

private:
    ErrorReport buildReport(const xbase::Error& e);

    core::Context& cx_;
    ErrorDialog& dialog_;
    bool running_ = false;
    ErrorReport report_;
};

// ERRORSYS: makes the runtime hand substitutable errors to the handler's quiet cases
// (a division by zero gives 0 in every expression).
void ERRORSYS(core::Context& cx);

}  // namespace core
