#pragma once
// A weighing report without the dialog, for scheduled runs and archiving (app/ reads the
// command line and logs the user in):
//
//   truckscale [INI] --report CODE (--pdf OUT.pdf | --csv OUT.csv | --xlsx OUT.xlsx ...) --user CODE
//              [--from DATE] [--to DATE] [--set NAME=VALUE ...]
//
// The tables are opened as the report dialog opens them, the selection starts from the
// dialog's defaults (today, every code), --from and --to set the dates and --set any
// selection value by its name (cComBeg, cEject, cTruEnd, ...); the report runs as START
// runs it, as the user logged in (CUSER, CTRUSTEE), who needs the REPORT SECTION right.
// CSV and workbook copies are made of columnar reports only. A page-layout format's INPUT line for name
// slot n takes the value of --set cDNamen instead of asking, else its default text. The
// code INPROC is the in-process report; a code beginning with "COD" is a code-table
// report, whose range --set cCodBeg and cCodEnd give (the whole table by default).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/WeighingReport.h"

namespace reports {

// What the command line asks for; texts are UTF-8.
struct ReportCommand {
    std::string report;                                       // the report code
    std::string csv;                                          // a CSV copy ("" for none)
    std::string xlsx;                                         // a workbook copy ("" for none)
    std::int32_t from = 0, to = 0;                            // day numbers (0 keeps today)
    std::vector<std::pair<std::string, std::string>> values;  // --set NAME=VALUE, in order
};

// Runs the report on the caller's print job (a PDF file). The configuration must have
// been read into `cx` and the user logged in; messages go to cx.ui. Returns the exit
// code of the command line (core/ExitCodes.h): done; failed when the system refused or
// failed (its message shown); wrong usage when a value given is not usable (a message
// saying why); nothing to print when the report found nothing ("OUT OF DATA !";
// no print job is ended, so no file is written). All tables are closed on return.
int runReportCommand(core::Context& cx, ports::Printing& printing, const ReportCommand& command,
                     const ReportOptions& options = {});

// A CSV copy asked of a report that is not columnar.
inline constexpr const char* kCsvColumnarOnly = "A CSV COPY IS MADE OF COLUMNAR REPORTS ONLY";

// The report code of the in-process report on the command line.
inline constexpr const char* kInProcessCode = "INPROC";

}  // namespace reports
