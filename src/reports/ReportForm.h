#pragma once
// What the report dialog (ReportDialog) shows and runs, without its widgets: the title,
// the rows of fields, the values by the names of their fields, the chosen report's name
// beside its code, the check of a field as the operator leaves it, and START. The weighing
// report (ReportDialogSession) and the code-table report (CodeReportSession) are two such
// forms: two tables of rows on one dialog.
#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeTables.h"
#include "ports/Printing.h"
#include "reports/ReportRun.h"

namespace reports {

// One line of a report dialog: its label and the value (or the two values of a range) it
// edits, each named as its field is, in the order the dialog shows them. The first row's
// value is the report code, with the report's name beside it.
struct ReportDialogRow {
    std::string label;
    const char* begin;  // cRepNam, cEject, cNumBeg, ...
    const char* end;    // the range's end, nullptr for a single value
    const char* picture;
    int width;
    codes::TableNo table;  // the pick list's code table, kNoTable for a free field
};

class ReportForm {
public:
    virtual ~ReportForm() = default;

    virtual const char* title() const = 0;
    virtual std::vector<ReportDialogRow> rows() const = 0;
    // A value as its field shows it (code page 874; dates dd/mm/yyyy).
    virtual std::string value(std::string_view name) const = 0;
    // The name of the chosen report in the report code table ("" when there is none).
    virtual std::string reportName() const = 0;
    // Whether the field of value `name` takes input now.
    virtual bool editable(std::string_view name) const = 0;
    // The check of the field of value `name` with the text as typed: true lets the
    // operator leave the field; false refuses it. Either may change any value.
    virtual bool valid(std::string_view name, std::string_view typed) = 0;
    // The chosen report reads what it prints first, then prints it (its progress comes in
    // two passes); otherwise it prints as it reads.
    virtual bool readsBeforePrinting() const = 0;
    // START: the chosen report; the dialog stays for the next one.
    virtual ReportOutcome START(ports::Printing& printing, const ReportOptions& options) = 0;
    // After START, for the next report: the tables the form's checks read, as the form
    // opened them (a report closes what it opened).
    virtual void reopen() {}
};

}  // namespace reports
