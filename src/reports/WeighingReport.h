#pragma once
// The weighing report (REPORT) as START runs it: the kind of the chosen report code and
// the producer of that kind. A code beginning with "D" is a page-layout report
// (REPSTART2, PageLayoutWeighingReport.h); one beginning with "S" a columnar report of
// one line per group and any other a columnar report of one line per transaction
// (REPSTART, ColumnarWeighingReport.h); one beginning with "COD" is a code-table report's
// (CodeTableReport.h) and refused here.
//
// The report dialog (REPORT) opens the tables first (openReportTables) and calls
// startReport when START is pressed; the command line does the same without the dialog.
#include <string_view>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportRun.h"
#include "reports/Selection.h"

namespace reports {

enum class ReportKind {
    None,        // blank code: nothing to do
    Refused,     // begins with "COD": a code-table report
    PageLayout,  // begins with "D"
    Summary,     // begins with "S"
    Detail,      // anything else
};
ReportKind reportKind(std::string_view code);

// The dialog's opening: closes every table and opens, shared and each with its "code"
// index, Company, Product, Cartype, TruckDT, Subcon, Replist and Userlist from CDRV1, and
// WData from CDRV2 with wdata.ntx and wdata2.ntx (built when missing). False when one
// cannot be opened (OPEN has told the operator).
bool openReportTables(core::Context& cx);

// START: refuses a "COD" code, runs the producer of the code's kind. The selection
// values are published as working variables for the format's expressions (the dialog
// releases them when it closes).
ReportOutcome startReport(core::Context& cx, ports::Printing& printing, const Selection& selection,
                          const ReportOptions& options = {});

}  // namespace reports
