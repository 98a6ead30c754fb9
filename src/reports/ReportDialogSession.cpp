/*
 * Serves as the weighing report's form for the dialog. It holds the Selection sel_ and the chosen
 * report's name, describes eleven rows of fields, checks each value as the operator leaves it, and
 * runs startReport with the selection. open must succeed before use: it opens the report tables
 * and resets the selection to its defaults. After a run, reopen opens the tables again and keeps
 * sel_. Code fields are checked through the POPCODE pick list, other fields through
 * setSelectionValue. The destructor releases the selection and closes every work area.
 */
#include "reports/ReportDialogSession.h"

#include <cstring>

#include "codes/PopCode.h"
#include "reports/Messages.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// cRepNam is upper-cased and padded to this width; for example "abc" becomes "ABC" followed by
// five blanks.
constexpr std::size_t kReportCodeWidth = 8;

}  // namespace

ReportDialogSession::ReportDialogSession(core::Context& cx, codes::CodeScreens& picker) : cx_(cx), picker_(picker) {}

ReportDialogSession::~ReportDialogSession() {
    releaseSelection(cx_.rt());
    cx_.areas().closeAll();
}

bool ReportDialogSession::open() {
    if (!openReportTables(cx_)) {
        cx_.areas().closeAll();
        return false;
    }
    sel_ = defaultSelection(cx_);
    reportName_.clear();
    cx_.TSOUND(4);
    return true;
}

const char* ReportDialogSession::title() const { return kReportTitle; }

std::vector<ReportDialogRow> ReportDialogSession::rows() const {
    // The fifth code table's row is labelled by the CTABLE setting, trimmed and upper-cased.
    const std::string fifth = xbase::upperAscii(xbase::trimBlanks(cx_.text("CTABLE")));
    return {
        {"REPORT", "cRepNam", nullptr, "@!", 8, codes::kReportTable},
        {"EJECT", "cEject", nullptr, "!", 1, codes::kNoTable},
        {"NUMBER", "cNumBeg", "cNumEnd", "9999999999", 10, codes::kNoTable},
        {"TICKET No.", "cTicBeg", "cTicEnd", "9999999999", 10, codes::kNoTable},
        {"DATE", "dDayBeg", "dDayEnd", "99/99/9999", 10, codes::kNoTable},
        {"TIME", "cTimBeg", "cTimEnd", "99:99:99", 8, codes::kNoTable},
        {"TYPE", "cTypBeg", "cTypEnd", "@!", 10, codes::kCartypeTable},
        {"COMPANY", "cComBeg", "cComEnd", "@!", 10, codes::kCompanyTable},
        {"PRODUCT", "cProBeg", "cProEnd", "@!", 10, codes::kProductTable},
        {fifth, "cTabBeg", "cTabEnd", "@!", 10, codes::kFifthTable},
        {"TRUCK No.", "cTruBeg", "cTruEnd", "@!", 20, codes::kNoTable},
    };
}

std::string ReportDialogSession::value(std::string_view name) const { return selectionValueText(sel_, name); }

std::string ReportDialogSession::reportName() const { return reportName_; }

// Names match without regard to case, against both ends of each row. A name that no row has
// returns false without a message.
bool ReportDialogSession::valid(std::string_view name, std::string_view typed) {
    for (const ReportDialogRow& row : rows()) {
        for (const char* n : {row.begin, row.end}) {
            if (!n || !xbase::equalsNoCase(n, name)) continue;
            if (row.table == codes::kReportTable) return validReport(typed);
            if (row.table != codes::kNoTable) return validCode(n, row.table, typed);
            std::string why = setSelectionValue(sel_, n, typed, cx_.rt().settings);
            if (why.empty()) return true;
            // The operator knows the field by its label, not by the value's name.
            if (why.compare(0, std::strlen(n), n) == 0) why = row.label + why.substr(std::strlen(n));
            cx_.ui.message(kReportTitle, why, ports::MsgKind::Info);
            return false;
        }
    }
    return false;
}

bool ReportDialogSession::validReport(std::string_view typed) {
    codes::PickResult r = codes::POPCODE(cx_, picker_, codes::PopMode::PickList, codes::kReportTable, typed);
    // cRepNam takes the pick list's value and the name is cleared even when the pick is refused,
    // so a refused pick leaves no report name shown.
    sel_.cRepNam = xbase::padTo(xbase::upperAscii(xbase::trimTrailing(r.value)), kReportCodeWidth);
    reportName_.clear();
    if (!r.accepted) return false;
    // The pick list leaves the report code table on the chosen row.
    if (store::Table* replist = cx_.areas().tableOf("Replist"); replist && !replist->eof())
        reportName_ = xbase::trimTrailing(replist->get("NAME").textOrEmpty());
    // A code the pick list accepts can still be refused here when reportKind gives Refused.
    if (reportKind(sel_.cRepNam) == ReportKind::Refused) {
        cx_.ui.message(kReportTitle, kIncorrectCode, ports::MsgKind::Info);
        return false;
    }
    return true;
}

bool ReportDialogSession::validCode(const char* name, codes::TableNo table, std::string_view typed) {
    codes::PickResult r = codes::POPCODE(cx_, picker_, codes::PopMode::PickList, table, typed);
    if (!r.accepted) return false;
    // The accepted value is still passed through setSelectionValue; its message, if any, is not
    // shown.
    return setSelectionValue(sel_, name, r.value, cx_.rt().settings).empty();
}

// Page-layout formats are the only kind that answers false here.
bool ReportDialogSession::readsBeforePrinting() const { return reportKind(sel_.cRepNam) != ReportKind::PageLayout; }

ReportOutcome ReportDialogSession::START(ports::Printing& printing, const ReportOptions& options) {
    return startReport(cx_, printing, sel_, options);
}

void ReportDialogSession::reopen() {
    // When the tables cannot be opened, every work area is closed and none is left open.
    if (!openReportTables(cx_)) cx_.areas().closeAll();
}

}  // namespace reports
