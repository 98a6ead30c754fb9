#pragma once
// The columnar weighing report (REPSTART): the format file read into R_<user>, the
// selected transactions copied into D_<user> with their names and computed values and
// sorted by the format's INDEX, then printed as a columnar report (ui::ColumnarReport):
// one line per transaction in groups with subtotals and a grand total, or, for a report
// code beginning with "S", one line per group. START runs it (WeighingReport.h) for every
// code that is neither blank nor of a page-layout or code-table report.
#include <cstdint>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportRun.h"
#include "reports/Selection.h"
#include "ui/ColumnarReport.h"
#include "xbase/Expression.h"

namespace reports {

// The columnar report for `selection` (report kinds "S" and detail). The tables of
// openReportTables must be open; R_<user> and D_<user> stay open afterwards (as RepPrn
// and RepData) until the dialog closes the tables.
ReportOutcome REPSTART(core::Context& cx, ports::Printing& printing, const Selection& selection,
                       const ReportOptions& options = {});

// What one run knows of its format, for the start-of-group action.
struct ColumnarRun;

// The start-of-group action of the columnar report: in detail form a blank line, the
// group heading (the GHEAD expression's value) and, with EJECT "Y", a new page for every
// group after the first; in summary form the group's label, two blanks and the value of
// `footer` (the GFOOT expression), printed in column 1.
void GROUPN(ColumnarRun& report, const xbase::Expression* footer, std::uint64_t group, ui::GroupStart& start);

}  // namespace reports
