/*
 * Backs the code-table report, both in its dialog and on the command line. The session keeps the
 * dialog's values as runtime working variables: the constructor seeds them and the destructor
 * clears them. The REPORT check runs the report code table's pick list and then CODEREP, which
 * fills in the report's table file, table number and whole-table range. The CODE checks run the
 * pick list of that table. START hands over to REPSTART3, which opens the table as wdata, loads
 * the format, and walks the table page by page, printing each record that is in range and not
 * deleted.
 */
#include "reports/CodeTableReport.h"

#include <cstring>
#include <string>
#include <vector>

#include "codes/CodeTables.h"
#include "codes/PopCode.h"
#include "codes/ScriptedCodeScreens.h"
#include "reports/LayoutJob.h"
#include "reports/LayoutValues.h"
#include "reports/Messages.h"
#include "reports/PageLayoutFormat.h"
#include "reports/PageLayoutTexts.h"
#include "reports/Repmake.h"
#include "reports/ReportTables.h"
#include "reports/Selection.h"
#include "reports/WorkTables.h"
#include "store/TableHelpers.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// Width of cRepNam. setCode pads to this width only for "cRepNam"; every other name gets
// kCodeWidth.
constexpr std::size_t kReportCodeWidth = 8;
constexpr std::size_t kCodeWidth = 20;
// Progress is reported on every 64th record visited and on the last one. For example, with 130
// records the callback runs at 64, 128 and 130.
constexpr std::uint64_t kProgressEvery = 64;

// Looked up by the upper-cased first five characters of the report code; the first matching prefix
// wins.
const CodeReportTable kTables[] = {
    {"COD01", "Cartype", codes::kCartypeTable}, {"COD02", "Company", codes::kCompanyTable},
    {"COD03", "Product", codes::kProductTable}, {"COD04", "Subcon", codes::kFifthTable},
    {"COD05", "TruckDT", codes::kTruckTable},   {"COD06", "Replist", codes::kReportTable},
    {"COD07", "Userlist", codes::kUserTable}};

// The dialog's fields.
constexpr const char* kReportField = "REPORT";
constexpr const char* kFromField = "CODEBEG";
constexpr const char* kToField = "CODEEND";

// The values the destructor clears; it holds the same six names the constructor sets.
const char* const kValues[] = {"cRepNam", "cRepName", "cCodBeg", "cCodEnd", "cRepFile", "cRepOrd"};

// a against b as fixed-width texts (both padded to the range fields' width).
int compareCodes(std::string_view a, std::string_view b) {
    // Both sides are padded to 20 before a byte comparison, so "AB" and "AB" followed by blanks
    // compare equal. The comparison is case-sensitive, which is why codeTableReport upper-cases
    // the bounds it is given.
    const std::string x = xbase::padTo(a, kCodeWidth), y = xbase::padTo(b, kCodeWidth);
    const int c = std::memcmp(x.data(), y.data(), kCodeWidth);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

const CodeReportTable* codeReportTable(std::string_view reportCode) {
    // Only the first five characters count and any case matches, so "cod03xyz" finds COD03. A code
    // shorter than five characters matches no prefix.
    const std::string code = xbase::upperAscii(reportCode.substr(0, 5));
    for (const CodeReportTable& t : kTables)
        if (code == t.prefix) return &t;
    return nullptr;
}

// Seeds the values with blanks of the field widths so that the fields and format expressions read
// defined text; cRepOrd starts at the company table.
CodeReportSession::CodeReportSession(core::Context& cx, codes::CodeScreens& picker) : cx_(cx), picker_(picker) {
    xbase::Runtime& rt = cx_.rt();
    rt.set("cRepNam", Value::text(std::string(kReportCodeWidth, ' ')));
    rt.set("cRepName", Value::text(""));
    rt.set("cCodBeg", Value::text(std::string(kCodeWidth, ' ')));
    rt.set("cCodEnd", Value::text(std::string(kCodeWidth, ' ')));
    rt.set("cRepFile", Value::text(""));
    rt.set("cRepOrd", Value::integer(codes::kCompanyTable));
}

// Each value is reset to an empty Value, then every area is closed, including the wdata and format
// tables REPSTART3 left open.
CodeReportSession::~CodeReportSession() {
    for (const char* name : kValues) cx_.rt().set(name, Value());
    cx_.areas().closeAll();
}

// Closes again on failure so that no table stays open from a partial open.
bool CodeReportSession::open() {
    cx_.areas().closeAll();
    if (!openCodeTables(cx_)) {
        cx_.areas().closeAll();
        return false;
    }
    cx_.TSOUND(4);
    return true;
}

std::string CodeReportSession::reportCode() const { return cx_.text("cRepNam"); }
std::string CodeReportSession::reportName() const { return cx_.text("cRepName"); }
std::string CodeReportSession::codeBegin() const { return cx_.text("cCodBeg"); }
std::string CodeReportSession::codeEnd() const { return cx_.text("cCodEnd"); }
codes::TableNo CodeReportSession::tableNumber() const {
    // cRepOrd is held as a number and converted through int to the table number.
    return static_cast<codes::TableNo>(static_cast<int>(cx_.rt().get("cRepOrd").num()));
}

// A code of only blanks counts as empty, so REPORT keeps taking input until CODEREP accepts a
// code.
bool CodeReportSession::reportEditable() const { return xbase::trimBlanks(reportCode()).empty(); }

// The padding width is chosen by name: 8 for cRepNam, 20 for the range values.
void CodeReportSession::setCode(const char* name, std::string_view code) {
    cx_.rt().set(name,
                 Value::text(xbase::padTo(code, std::strcmp(name, "cRepNam") == 0 ? kReportCodeWidth : kCodeWidth)));
}

bool CodeReportSession::validReport(std::string_view typed) {
    codes::PickResult r =
        codes::POPCODE(cx_, picker_, codes::PopMode::PickList, codes::kReportTable, typed, {}, "Replist");
    // The pick list's value is stored even when refused, so the field shows what was given back.
    setCode("cRepNam", r.value);
    if (!r.accepted) return false;
    return CODEREP();
}

bool CodeReportSession::CODEREP() {
    // The report's name, from the report code table where the pick list left it.
    store::Table* replist = cx_.areas().tableOf("Replist");
    // Trimmed because cRepNam is held padded to 8.
    const std::string code(xbase::trimBlanks(reportCode()));
    // cRepName is taken only when the Replist record the pick list left current is this code;
    // otherwise it keeps its earlier text.
    if (replist && !replist->eof() && xbase::trimBlanks(replist->raw(replist->fieldIndex("CODE"))) == code)
        cx_.rt().set("cRepName", replist->get("NAME"));
    // A code-table report's code: its table, and the whole table as the range.
    if (const CodeReportTable* t = codeReportTable(code)) {
        cx_.rt().set("cRepFile", Value::text(t->file));
        cx_.rt().set("cRepOrd", Value::integer(t->number));
        // The range becomes the table's end codes, with false for its start and true for its end,
        // so a new report starts with the whole table.
        setCode("cCodBeg", endCode(cx_, t->file, false, kCodeWidth));
        setCode("cCodEnd", endCode(cx_, t->file, true, kCodeWidth));
        return true;
    }
    // Any other code is blanked and refused.
    setCode("cRepNam", "");
    // Told after blanking, so the REPORT field is editable again for a new choice.
    cx_.ui.message(kCodeReportTitle, kIncorrectCodeReport, ports::MsgKind::Info);
    return false;
}

bool CodeReportSession::validCode(bool end, std::string_view typed) {
    // Before a report is accepted there is no table, so the alias falls back to "Replist" while
    // the table number is cRepOrd's default.
    const CodeReportTable* t = codeReportTable(reportCode());
    codes::PickResult r = codes::POPCODE(cx_, picker_, codes::PopMode::PickList, tableNumber(), typed, {},
                                         t ? std::string_view(t->file) : "Replist");
    // `end` chooses which bound receives the pick list's value.
    setCode(end ? "cCodEnd" : "cCodBeg", r.value);
    return r.accepted;
}

const char* CodeReportSession::title() const { return kCodeReportDialogTitle; }

std::vector<ReportDialogRow> CodeReportSession::rows() const {
    return {
        {"REPORT", kReportField, nullptr, "@!", static_cast<int>(kReportCodeWidth), codes::kReportTable},
        {"CODE", kFromField, kToField, "@!", static_cast<int>(kCodeWidth), tableNumber()},
    };
}

std::string CodeReportSession::value(std::string_view field) const {
    if (field == kReportField) return reportCode();
    if (field == kFromField) return codeBegin();
    if (field == kToField) return codeEnd();
    return {};
}

// Only the REPORT field can be locked; every other field is always editable.
bool CodeReportSession::editable(std::string_view field) const { return field != kReportField || reportEditable(); }

bool CodeReportSession::valid(std::string_view field, std::string_view typed) {
    if (field == kReportField) return validReport(typed);
    if (field == kFromField || field == kToField) return validCode(field == kToField, typed);
    // An unknown field name is refused.
    return false;
}

ReportOutcome CodeReportSession::START(ports::Printing& printing, const ReportOptions& options) {
    return REPSTART3(cx_, printing, options);
}

ReportOutcome codeTableReport(core::Context& cx, ports::Printing& printing, std::string_view code,
                              const std::string* from, const std::string* to, const ReportOptions& options) {
    // No operator: a pick list that would open closes at once, refusing.
    codes::ScriptedCodeScreens noList;
    // The session's destructor clears the values and closes the tables when this function returns.
    CodeReportSession session(cx, noList);
    if (!session.open()) return ReportOutcome::NotPrinted;
    // CODEREP blanks the code after telling the operator itself. A code that is still non-blank
    // here was refused by the pick list and has not been told yet; this avoids telling twice.
    if (!session.validReport(code)) {
        if (!xbase::trimBlanks(session.reportCode()).empty())
            cx.ui.message(kCodeReportTitle, kIncorrectCodeReport, ports::MsgKind::Info);
        return ReportOutcome::IncorrectCode;
    }
    // A given bound replaces the whole-table bound CODEREP set, and is upper-cased and padded as a
    // CODE field would be.
    if (from) cx.setText("cCodBeg", xbase::padTo(codes::upperCode(*from), kCodeWidth));
    if (to) cx.setText("cCodEnd", xbase::padTo(codes::upperCode(*to), kCodeWidth));
    return session.START(printing, options);
}

ReportOutcome REPSTART3(core::Context& cx, ports::Printing& printing, const ReportOptions& options) {
    TS_PROCEDURE(cx.procedures(), "REPSTART3");
    xbase::Runtime& rt = cx.rt();
    store::WorkAreas& areas = cx.areas();
    // No report chosen: nothing to print.
    const std::string code(xbase::trimBlanks(cx.text("cRepNam")));
    // Returns Blank before any table is closed.
    if (code.empty()) return ReportOutcome::Blank;
    // The code table under the alias wdata.
    areas.closeAll();
    store::HelperContext hc = cx.helpers();
    const std::string file(xbase::trimBlanks(cx.text("cRepFile")));
    const store::TableSchema* table = store::findSchema(file);
    // No schema for the file, or a failed open, ends with NotPrinted.
    if (!table || !store::OPEN(hc, cx.text("CDRV1"), *table, false, file, "wdata")) return ReportOutcome::NotPrinted;
    // The data area is kept before loadFormat selects the format's area; the job and the selection
    // guard use it.
    const int dataArea = areas.selected();
    store::Table& t = areas.current();
    // The format file, through R_<user>; only its layout lines are read.
    switch (loadFormat(cx, code)) {
        case FormatLoad::NotFound:
            cx.ui.message(kReportTitle, formatFileNotFound(code), ports::MsgKind::Info);
            return ReportOutcome::FormatNotFound;
        case FormatLoad::Busy:
            cx.ui.message(kReportTitle, kFileBusy, ports::MsgKind::Info);
            return ReportOutcome::FileBusy;
        case FormatLoad::Loaded: break;
    }
    const FormatTable format(areas, areas.selected());
    const std::vector<std::string> lines = formatLines(areas.current());
    const FormatPlaces places(rt, code, lines);
    const std::vector<LayoutLine> layout = readLayout(lines);
    LayoutValues values(rt, {false, false});
    const std::string from = cx.text("cCodBeg"), to = cx.text("cCodEnd");

    // The print job on the first code, left offset 0, upright.
    store::SelectionGuard selected(areas, dataArea);
    // The guard has reselected the data area, so goTop moves wdata.
    t.goTop();
    LayoutJob job(cx, printing, values);
    if (!job.begin(kJobName, layout, options, 1, 0, dataArea)) return ReportOutcome::NoPrinter;
    const int codeField = t.fieldIndex("CODE");
    const std::uint64_t total = t.recCount();
    std::uint64_t visited = 0;

    // The page loop: the foot of the page before, a new page with its H, then codes until
    // the page is full, each one in the range and not deleted printed with D.
    while (!t.eof()) {
        job.pageFoot();
        job.newPage();
        // At least one record a page, as in the weighing report.
        for (bool first = true; (first || values.nLine.get() < job.geometry().maxL) && !t.eof(); first = false) {
            ++visited;
            // `visited` counts every record, deleted and out of range included, so it reaches
            // `total` (recCount) on the last one. A false from the callback returns Cancelled at
            // once.
            if (options.progress && (visited % kProgressEvery == 0 || visited == total) &&
                !options.progress(ReportProgress{ReportProgress::Phase::Selecting, visited, total}))
                return ReportOutcome::Cancelled;
            const std::string_view c = t.raw(codeField);
            // The range is inclusive at both ends; nItem counts only printed codes and decides
            // whether T is printed.
            if (!t.deleted() && compareCodes(c, from) >= 0 && compareCodes(c, to) <= 0) {
                values.nItem.add(1);
                job.make().REPMAKE('D');
            }
            t.skip();
        }
    }
    // The report's end (T) when a code was printed; the job ended, or dropped when empty
    // and the run asks so.
    if (values.nItem.get() > 0) job.make().REPMAKE('T');
    // A dropped job is returned as OutOfData and a failed one falls through to NotPrinted.
    switch (job.finish(options)) {
        case LayoutJob::End::Ended: return ReportOutcome::Printed;
        case LayoutJob::End::Dropped: return ReportOutcome::OutOfData;
        case LayoutJob::End::Failed: break;
    }
    return ReportOutcome::NotPrinted;
}

}  // namespace reports
