#pragma once
// The page-layout weighing report (REPSTART2), for report codes beginning with "D": the
// format file (the code + ".txt" in CDRV1, read into R_<user>) places every line, text,
// rule and total itself (the language: PageLayoutFormat.h, the interpreter: Repmake.h).
//
// The weighing table is read in the order of the format's INDEX, through an index file
// of the report's own (<code>.ntx in the work folder CDRV4, built anew for each run), and
// related to the code tables. The transactions the selection takes (with the format's
// CONDI first) are printed with the sections H (page top), G (group start), B (block
// start), D (each transaction), E (block end), S (group end), T (report end) and F (foot of
// a full page). A page is filled by records, not lines: before each record the line is
// tested against PageL, so a section may run past the last line; the last page gets no F.
// With EJECT "Y" every group after the first starts a page, and nPgNo counts the pages of
// the group. START runs it (WeighingReport.h) for a report code beginning with "D".
#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportRun.h"
#include "reports/Selection.h"

namespace reports {

// The tables of openReportTables must be open. The print job goes to the printer named
// REPORT, with preview. The selection values are published for the format's expressions
// (the dialog releases them); the report's own values are released when it ends. An
// expression that fails raises its xbase::Error after the job has been abandoned.
ReportOutcome REPSTART2(core::Context& cx, ports::Printing& printing, const Selection& selection,
                        const ReportOptions& options = {});

}  // namespace reports
