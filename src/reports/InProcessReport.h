#pragma once
// The in-process report (INREPORT): the trucks on the site, i.e. every transaction weighed
// in and not yet out (STAT "1"), in the status and truck order of the weighing table, printed
// with the page-layout format inproc.txt of the table folder. No dialog: the menu entry
// runs it at once.
//
// Of the settings only LEFTM and STYLE are read; the sections are H (page top), D (each
// transaction), F (foot of a full page) and T (the end). Expressions see cRepName ("TRUCK
// IN-PROCESS REPORT"), nItem, nPage, nLine, the sum arrays and name slots, the page values,
// and the fields of wdata and, through its relations, of the code tables; nPgNo, nSub and
// nSum stay 0. Deleted transactions are passed over.
#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportRun.h"

namespace reports {

// Opens its tables (closing every table first) and closes them all when it ends. The job
// goes to the printer named REPORT, with preview. Outcomes: Printed, FormatNotFound,
// FileBusy, OutOfData ("Out of data !", after the empty job), NoPrinter, NotPrinted, and
// NotPrinted when a table cannot be opened (OPEN has told the operator).
ReportOutcome INREPORT(core::Context& cx, ports::Printing& printing, const ReportOptions& options = {});

}  // namespace reports
