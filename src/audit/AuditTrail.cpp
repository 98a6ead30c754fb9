/*
 * Runs the audit trail screen's logic over one record list on the shared Audit table. open closes
 * every table, opens Audit shared and builds the list on its area. Each action then moves the
 * table, restores the current record where it needs to, and refreshes or tops the list. AUDITDEL
 * closes everything and reopens Audit exclusive for removeRange. On every way out it reopens the
 * table shared through reopen, which marks the session lost when the table cannot come back on the
 * list's area.
 */
#include "audit/AuditTrail.h"

#include "audit/AuditReport.h"
#include "core/AuditRecord.h"
#include "core/Rights.h"
#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace audit {

namespace {

void tell(core::Context& cx, std::string_view title, std::string_view text) {
    cx.ui.message(title, text, ports::MsgKind::Info);
}

// The texts the search looks in, joined and in upper case.
std::string searchedText(store::Table& t) {
    // The date is matched as shown, dd/mm/yyyy, and the other fields keep their blanks and are
    // joined with no separator, so a text can match across the end of one field and the start of
    // the next.
    std::string s = xbase::dtoc(t.get("DATE").jdn(), "dd/mm/yyyy");
    for (const char* f : {"TIME", "TICKET", "STAFF", "DESCRIP", "OLDDATA", "NEWDATA"}) s += t.raw(t.fieldIndex(f));
    return xbase::upperAscii(s);
}

}  // namespace

std::vector<ui::ListColumn> auditColumns() {
    return {{"  DATE", "DATE", 100},           {"  TIME", "TIME", 60},
            {"  NUMBER", "TICKET", 110},       {"  STAFF", "STAFF", 80},
            {"  DESCRIPTION", "DESCRIP", 140}, {"  OLD DATA", "OLDDATA", 140},
            {"  NEW DATA", "NEWDATA", 140}};
}

bool openAudit(core::Context& cx, bool exclusive) {
    store::HelperContext h = cx.helpers();
    return store::OPEN(h, cx.text("CDRV2"), store::schemaOf("Audit"), exclusive,
                       exclusive ? "AUDIT TRIAL" : "AUDIT TRAIL");
}

std::string backupPattern(std::int32_t today) { return xbase::dtoc(today, "ddmmyyyy") + ".TXT"; }

AuditTrailSession::AuditTrailSession(core::Context& cx, AuditQuestions& ask, ports::Printing& printing)
    : cx_(cx), ask_(ask), printing_(printing) {}

AuditTrailSession::~AuditTrailSession() {
    // The list goes first, before the table it reads is closed.
    list_.reset();
    // areaOf gives 0 when Audit is not open, so a session that lost its table closes nothing.
    if (int area = cx_.areas().areaOf("Audit")) cx_.areas().close(area);
}

bool AuditTrailSession::open() {
    TS_PROCEDURE(cx_.procedures(), "AUDITLIST");
    // The list stays on one work area for the screen's life: the deletion closes every
    // table and opens Audit again, which then takes the same (lowest free) area.
    cx_.areas().closeAll();
    if (!openAudit(cx_, false)) {
        cx_.areas().closeAll();
        return false;
    }
    // The list is bound to this area number for its whole life; reopen checks that Audit comes
    // back on it.
    list_ = std::make_unique<ui::RecordList>(cx_.areas(), cx_.areas().areaOf("Audit"), cx_.rt(), auditColumns());
    list_->top();
    return true;
}

bool AuditTrailSession::reopen() {
    cx_.areas().closeAll();
    // A failed open and Audit landing on another area both count as lost, since the list would
    // read the wrong table.
    lost_ = !openAudit(cx_, false) || cx_.areas().areaOf("Audit") != list_->area();
    if (lost_) {
        cx_.areas().closeAll();
        return false;
    }
    // The record shown before the deletion may be gone, so the list starts again at the top.
    list_->top();
    return true;
}

bool AuditTrailSession::mayChange() const { return core::hasRight(cx_.text("CTRUSTEE"), core::kRightCodeTables); }

bool AuditTrailSession::AUDITFIND(std::string_view text) {
    TS_PROCEDURE(cx_.procedures(), "AUDITFIND");
    const std::string wanted = xbase::upperAscii(xbase::trimBlanks(text));
    // An empty or all-blank text returns before the table moves.
    if (wanted.empty()) return false;
    store::Table& t = list_->table();
    const std::uint32_t start = t.recno();
    // At end of file there is no record after the current one, so the search goes straight to not
    // found and leaves the position as it is.
    const bool startPastEnd = t.eof();
    if (!startPastEnd) {
        // The current record itself is skipped, and the search does not wrap, so records above the
        // start are never searched.
        for (t.skip(); !t.eof(); t.skip()) {
            if (searchedText(t).find(wanted) != std::string::npos) {
                list_->refresh();
                return true;
            }
        }
    }
    tell(cx_, kRecordTitle, kFindNotFound);
    // The walk ended at end of file, so the starting record is made current again.
    if (!startPastEnd) t.goTo(start);
    list_->refresh();
    return false;
}

void AuditTrailSession::AUDITSAVE() {
    TS_PROCEDURE(cx_.procedures(), "AUDITSAVE");
    std::optional<DateRange> range = ask_.dateRange(kBackupTitle);
    if (!range) return;
    const std::string file =
        ask_.backupFile(kFileQuestion, cx_.text("CDRV3"), kFileFilter, backupPattern(cx_.clock.now().jdn));
    if (file.empty()) return;
    const std::string path = ports::resolvePath(file);
    // resolvePath turns the dialog's name into the path that is checked and written; declining the
    // overwrite ends the backup with nothing written.
    if (ports::pathExists(path) && !cx_.ui.yesNo(kBackupTitle, "OVERWRITE FILE:" + file + " ?")) return;
    store::Table& t = list_->table();
    // writeBackup walks the table, so the current record is saved and restored around it, whether
    // or not the write succeeded.
    const std::uint32_t at = t.recno();
    const BackupResult r = writeBackup(t, *range, path);
    t.goTo(at);
    list_->refresh();
    // The count and the error text of the result are not shown; any failure gives the one
    // write-error message.
    if (!r.written) {
        tell(cx_, kBackupTitle, "FILE:" + file + " WRITE ERROR !");
        return;
    }
    tell(cx_, kBackupTitle, kBackupDone);
}

std::string AuditTrailSession::deleteQuestion(const DateRange& range) {
    store::Table& t = list_->table();
    const std::uint32_t at = t.recno();
    std::uint64_t n = 0;
    // The question counts only records in the range not yet marked deleted, while the removal also
    // drops records marked earlier, so more can go than the number shown.
    forEachInRange(t, range, [&n](store::Table& r) { n += r.deleted() ? 0 : 1; });
    t.goTo(at);
    list_->refresh();
    return "DELETE " + std::to_string(n) + " AUDIT RECORDS OF " + xbase::dtoc(range.start, "dd/mm/yyyy") + " - " +
           xbase::dtoc(range.stop, "dd/mm/yyyy") + " ?";
}

void AuditTrailSession::AUDITDEL() {
    TS_PROCEDURE(cx_.procedures(), "AUDITDEL");
    std::optional<DateRange> range = ask_.dateRange(kDeleteTitle);
    if (!range) return;
    if (!cx_.ui.yesNo(kConfirmTitle, deleteQuestion(*range))) return;
    // Every table is closed so Audit can be opened exclusive; the list keeps its area number
    // meanwhile.
    cx_.areas().closeAll();
    // In every case from here the table is opened shared again and the list refreshed.
    struct Reopen {
        AuditTrailSession& s;
        // The guard's destructor runs on every way out after this point: the early return, the
        // normal end, and an exception from removeRange or the event record.
        ~Reopen() {
            try {
                s.reopen();
            } catch (...) {
                // the failure that brought us here is the one to report
            }
        }
    } reopen{*this};
    // When the exclusive open fails, the function returns here and the guard still reopens Audit
    // shared.
    if (!openAudit(cx_, true)) return;
    const std::uint64_t removed = removeRange(cx_, *range);
    // What was removed, by whom: the first record of what is left.
    core::recordAuditEvent(cx_, "", core::auditRangeText(*range), core::auditCountText(removed), kDeleteRecord);
    tell(cx_, kDeleteTitle, kDeleteDone);
}

void AuditTrailSession::AUDITREP() {
    TS_PROCEDURE(cx_.procedures(), "AUDITREP");
    std::optional<DateRange> range = ask_.dateRange(kReportTitle);
    if (!range) return;
    // The print result is ignored; the list goes back to the top whether or not anything printed.
    printAuditReport(cx_, printing_, *range);
    list_->top();
}

}  // namespace audit
