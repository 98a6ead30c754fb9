#pragma once
// The weighing report dialog "  REPORT SECTION" (REPORT) without its widgets: the
// selection values with their defaults, the check of every field as the operator leaves
// it, and START. The view (reports/ReportDialog.h) shows the rows and forwards the
// operator's texts here; the fields are named after the selection values.
//
// The REPORT field is checked with the pick list of the report code table and refuses a
// code beginning with "COD" ("INCORRECT REPORT CODE"); TYPE, COMPANY, PRODUCT and the
// fifth table's field with the pick lists of their tables; the number, ticket, date, time
// and truck fields take what their pictures let the operator type (a date or time that is
// none is refused with a message saying so).
#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeScreens.h"
#include "codes/CodeTables.h"
#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportForm.h"
#include "reports/Selection.h"
#include "reports/WeighingReport.h"

namespace reports {

class ReportDialogSession final : public ReportForm {
public:
    ReportDialogSession(core::Context& cx, codes::CodeScreens& picker);
    // Releases the selection values and closes every table.
    ~ReportDialogSession() override;
    ReportDialogSession(const ReportDialogSession&) = delete;
    ReportDialogSession& operator=(const ReportDialogSession&) = delete;

    // Closes every table and opens the report's tables (false when one cannot be opened:
    // OPEN has told the operator and the dialog does not open); sets the defaults; plays
    // sound 4.
    bool open();

    // "  REPORT SECTION"
    const char* title() const override;
    // REPORT, EJECT, NUMBER, TICKET No., DATE, TIME, TYPE, COMPANY, PRODUCT, the upper-cased
    // CTABLE name, TRUCK No.
    std::vector<ReportDialogRow> rows() const override;

    // A value as its field shows it (code page 874; dates dd/mm/yyyy).
    std::string value(std::string_view name) const override;
    const Selection& selection() const { return sel_; }
    // The name of the chosen report in the report code table ("" when there is none).
    std::string reportName() const override;
    // Every field takes input.
    bool editable(std::string_view) const override { return true; }

    // The check of the field of value `name` with the text as typed: true sets the value
    // (as the table stores a picked code); false refuses the field, its value unchanged
    // (the REPORT field's then the text the pick list gives back).
    bool valid(std::string_view name, std::string_view typed) override;

    // A columnar report reads the weighing table, then prints what it kept; a page-layout
    // one prints as it reads.
    bool readsBeforePrinting() const override;
    // START: the report of the chosen code (REPSTART2 for "D", REPSTART otherwise); the
    // dialog stays for the next one. Blank when no code is chosen.
    ReportOutcome START(ports::Printing& printing, const ReportOptions& options = {}) override;
    void reopen() override;

private:
    bool validReport(std::string_view typed);
    bool validCode(const char* name, codes::TableNo table, std::string_view typed);

    core::Context& cx_;
    codes::CodeScreens& picker_;
    Selection sel_;
    std::string reportName_;
};

}  // namespace reports
