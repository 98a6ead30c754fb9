#pragma once
// The columnar weighing report (REPSTART): the format file read into R_<user>, the
// selected transactions copied into D_<user> with their names and computed values and
// sorted by the format's INDEX, then printed as a columnar report (ui::ColumnarReport):
// one line per transaction in groups with subtotals and a grand total, or, for a report
// code beginning with "S", one line per group.
//
// The report dialog (REPORT) opens the tables first (openReportTables) and calls
// startReport when START is pressed; the command line does the same without the dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/Selection.h"
#include "ui/ColumnarReport.h"
#include "xbase/Expression.h"

namespace reports {

enum class ReportKind {
    None,        // blank code: nothing to do
    Refused,     // begins with "COD": a code-table report
    PageLayout,  // begins with "D"
    Summary,     // begins with "S"
    Detail,      // anything else
};
ReportKind reportKind(std::string_view code);

enum class ReportOutcome {
    Printed,
    Blank,             // no report code
    IncorrectCode,     // "INCORRECT REPORT CODE"
    FormatNotFound,    // "REPORT FORMAT NOT FOUND !" ("REPORT FORMAT FILE:... NOT FOUND !")
    FileBusy,          // "REPORT FILE BUSY !"
    FormatIncomplete,  // "NO ... LINE IN REPORT FORMAT !" ("CONDITION INCOMPLETED !")
    FormBusy,          // "REPORT FORM BUSY !"
    OutOfData,         // a page-layout report that selected nothing: "OUT OF DATA !"
    NoPrinter,         // the operator chose no printer
    Cancelled,         // the progress callback stopped the run
    NotPrinted,        // the print job failed (it has told the operator)
};

struct ReportProgress {
    enum class Phase { Selecting, Printing };
    Phase phase = Phase::Selecting;
    // Selecting: weighing records read of those there are; Printing: rows printed of the
    // rows selected.
    std::uint64_t done = 0, total = 0;
    int percent() const { return total ? static_cast<int>(done * 100 / total) : 100; }
};

struct ReportOptions {
    // Called as the run goes on (every few thousand records); returning false cancels it:
    // the print job is abandoned and nothing is printed.
    std::function<bool(const ReportProgress&)> progress;
    // A CSV copy of the report ("" for none), written whole when the report printed.
    std::string csvPath;
    // A columnar report's CSV copy as text, for the print preview's export: filled before
    // the print job ends (so while the preview shows), cleared when there is none.
    std::string* csvCopy = nullptr;
    // The paper the report is laid out on (upright; turned when the columns need it).
    ui::ReportPage paper;
    // Page-layout reports: the input box of a format's INPUT lines (GETBOX), given the
    // name slot, the title, the prompt and the default text; it returns the text entered.
    // Without one the default text is taken (a run without an operator).
    std::function<std::string(int slot, const std::string& title, const std::string& prompt, const std::string& text)>
        inputBox;
    // Page-layout reports: a run that prints nothing ends no print job (the command line
    // then writes no file); otherwise the empty job is ended as the screen shows it.
    bool dropEmptyJob = false;
};

// Dialog step 1: closes every table and opens, shared and each with its code index,
// Company, Product, Cartype, TruckDT, Subcon, Replist and Userlist from CDRV1, and WData
// from CDRV2 with wdata.ntx and wdata2.ntx (built when missing). False when one cannot be
// opened (OPEN has told the operator).
bool openReportTables(core::Context& cx);

// START: refuses a "COD" code, runs the producer of the code's kind. The selection
// values are published as working variables for the format's expressions (the dialog
// releases them when it closes).
ReportOutcome startReport(core::Context& cx, ports::Printing& printing, const Selection& selection,
                          const ReportOptions& options = {});

// The columnar report for `selection` (report kinds "S" and detail). The tables of
// openReportTables must be open; R_<user> and D_<user> stay open afterwards (as RepPrn
// and RepData) until the dialog closes the tables.
ReportOutcome REPSTART(core::Context& cx, ports::Printing& printing, const Selection& selection,
                       const ReportOptions& options = {});

// What one run knows of its format, for the start-of-group action.
struct ColumnarRun;

// The start-of-group action of the columnar report: in detail form a blank line, the
// group heading (the GHEAD expression's value) and, with EJECT "Y", a new page for every
// group after the first; in summary form the group's label, the value of `footer` (the
// GFOOT expression), printed in column 1.
void GROUPN(ColumnarRun& report, const xbase::Expression* footer, std::uint64_t group, ui::GroupStart& start);

}  // namespace reports
