#pragma once
// What every report run shares, whichever report it prints: how it ended
// (ReportOutcome), how far it has gone (ReportProgress) and what its caller adds to it
// (ReportOptions).
#include <cstdint>
#include <functional>
#include <string>

#include "ui/ColumnarReport.h"

namespace reports {

enum class ReportOutcome {
    Printed,
    Blank,             // no report code
    IncorrectCode,     // "INCORRECT REPORT CODE"
    FormatNotFound,    // "REPORT FORMAT NOT FOUND !" ("REPORT FORMAT FILE:... NOT FOUND !")
    FileBusy,          // "REPORT FILE BUSY !"
    FormatIncomplete,  // "NO ... LINE IN REPORT FORMAT !" ("CONDITION INCOMPLETED !")
    FormBusy,          // "REPORT FORM BUSY !"
    OutOfData,         // a report that selected nothing: "OUT OF DATA !" (no print job)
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
    // A workbook copy of the report (xlsx, "" for none), written whole when it printed.
    std::string xlsxPath;
    // Columnar reports: false for the copies alone, with no page laid out and no print job.
    bool pages = true;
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

}  // namespace reports
