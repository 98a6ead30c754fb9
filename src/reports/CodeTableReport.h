#pragma once
// The code-table report: the codes of one code table between two codes, printed with a
// page-layout format. The report is a row of the report code table whose code begins with
// "COD" and two digits naming the table:
//
//   COD01 Cartype (3)   COD02 Company (1)   COD03 Product (2)   COD04 Subcon (5)
//   COD05 TruckDT (4)   COD06 Replist (6)   COD07 Userlist (7)
//
// CODREPORT is the dialog "    CODE TABLE REPORT SECTION"; CodeReportSession holds its
// values and procedures, the report dialog (ReportDialog.h) shows them: the REPORT field
// (taking input only while it is blank) and the range's two CODE fields, named REPORT,
// CODEBEG and CODEEND. The values are working variables, so the format's expressions
// read them: cRepNam (the report code, 8 characters), cRepName (its name in the report
// code table), cCodBeg and cCodEnd (the range, 20 characters), cRepFile and cRepOrd (the
// table's file and number).
//
// REPSTART3 prints the report: the table open under the alias wdata (wdata->code,
// wdata->name, ...), in code order, portrait, left offset 0 (setting lines are not read),
// sections H, D, F and T; deleted codes are never printed. Expressions also see nItem,
// nPage, nLine and the page values; there are no sum arrays or name slots here, so SM and
// NA lines do nothing.
#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeScreens.h"
#include "codes/CodeTables.h"
#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/ReportForm.h"
#include "reports/ReportRun.h"

namespace reports {

struct CodeReportTable {
    const char* prefix;     // the first five characters of the report code
    const char* file;       // in CDRV1, also its alias and index name
    codes::TableNo number;  // the table of its pick list
};
// The table of a report code, or nullptr when the code is no code-table report's.
const CodeReportTable* codeReportTable(std::string_view reportCode);

class CodeReportSession final : public ReportForm {
public:
    CodeReportSession(core::Context& cx, codes::CodeScreens& picker);
    // Releases the values and closes every table.
    ~CodeReportSession() override;
    CodeReportSession(const CodeReportSession&) = delete;
    CodeReportSession& operator=(const CodeReportSession&) = delete;

    // Closes every table and opens the seven code tables (false when one cannot be
    // opened: OPEN has told the operator and the dialog does not open); plays sound 4.
    bool open();

    std::string reportCode() const;           // cRepNam
    std::string reportName() const override;  // cRepName
    std::string codeBegin() const;            // cCodBeg
    std::string codeEnd() const;              // cCodEnd
    codes::TableNo tableNumber() const;       // cRepOrd

    // The REPORT field takes input only while it is blank: a report is chosen once.
    bool reportEditable() const;
    // The REPORT field's check, with the text as typed: the pick list of the report code
    // table, then CODEREP. False refuses the field (its text is then the value given back).
    bool validReport(std::string_view typed);
    // The second half of that check: the report's name, its table and the whole table as
    // the range; any other code is blanked, told "INCORRECT REPORT CODE !" and refused.
    bool CODEREP();
    // A CODE field's check (`end`: the second one): the pick list of the report's table.
    bool validCode(bool end, std::string_view typed);

    // The dialog's form: "    CODE TABLE REPORT SECTION", the rows REPORT and CODE, the
    // REPORT field editable while it is blank, its checks above; the report prints as it
    // reads.
    const char* title() const override;
    std::vector<ReportDialogRow> rows() const override;
    std::string value(std::string_view field) const override;
    bool editable(std::string_view field) const override;
    bool valid(std::string_view field, std::string_view typed) override;
    bool readsBeforePrinting() const override { return false; }

    // START: the report (REPSTART3); the dialog stays for the next one.
    ReportOutcome START(ports::Printing& printing, const ReportOptions& options = {}) override;
    void reopen() override;

private:
    void setCode(const char* name, std::string_view code);

    core::Context& cx_;
    codes::CodeScreens& picker_;
};

// The report without the dialog (the command line): `code` is checked as the REPORT field
// checks it, the range is the whole table unless `from` or `to` is given (texts as the
// CODE fields take them). IncorrectCode ("INCORRECT REPORT CODE !" told) for a code that
// is not in the report code table or names no table.
ReportOutcome codeTableReport(core::Context& cx, ports::Printing& printing, std::string_view code,
                              const std::string* from, const std::string* to, const ReportOptions& options = {});

// Prints the report the values cRepNam, cCodBeg, cCodEnd, cRepFile and cRepName describe.
// Closes every table first and opens the report's table as wdata. Outcomes: Printed (also
// when no code lies in the range: the job is empty then), Blank, FormatNotFound, FileBusy,
// NoPrinter, Cancelled (the progress callback stopped it), NotPrinted.
ReportOutcome REPSTART3(core::Context& cx, ports::Printing& printing, const ReportOptions& options = {});

}  // namespace reports
