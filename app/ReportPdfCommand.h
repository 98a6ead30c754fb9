#pragma once
// `truckscale [INI] --report CODE --pdf OUT.pdf --user CODE [--csv OUT.csv]
//  [--xlsx OUT.xlsx] [--from DATE] [--to DATE] [--set NAME=VALUE ...]`, or with --csv
// or --xlsx instead of --pdf for a columnar report's copies alone: runs the report of that code without a
// dialog, as the user named (the password from TRUCKSCALE_PASSWORD or the
// terminal), who needs right 2 (REPORT SECTION): codes beginning with "D" through the
// page-layout report, INPROC through the in-process report, codes beginning with "COD"
// through the code-table report (--set cCodBeg / cCodEnd), any other through the
// columnar report (reports/ReportCommand.h says what the values mean).
//
// The exit codes are the command line's (core/ExitCodes.h): 3 when the report found
// nothing to print ("OUT OF DATA !"), no file written. A date given by --set (dDayBeg,
// dDayEnd) is read as every date of the command line. Needs a QGuiApplication (it may be
// offscreen).
#include "app/CommandLine.h"

namespace app {

int reportPdfCommand(const CommandLine& line);

}  // namespace app
