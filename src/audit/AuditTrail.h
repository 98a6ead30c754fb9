#pragma once
// The audit trail screen without its widgets (AUDITLIST): the Audit table open shared,
// its records in a record list (only the rows on the screen are read, so a table of a
// million records opens at once), and the screen's actions: search (AUDITFIND), backup
// to a text file (AUDITSAVE), deletion of a date range (AUDITDEL) and the printed report
// (AUDITREP). Messages and titles are the system's own texts, spellings included.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/AuditRange.h"
#include "core/Context.h"
#include "ports/Printing.h"
#include "ui/RecordList.h"

namespace audit {

inline constexpr std::string_view kListTitle = "  AUDIT TRIAL RECORDS";
inline constexpr std::string_view kRecordTitle = "  AUDIT TRIAL RECORD";
inline constexpr std::string_view kFindNotFound = "FIND NOT FOUND !";
inline constexpr std::string_view kBackupTitle = "  AUDIT TRIAL BACKUP";
inline constexpr std::string_view kDeleteTitle = "  AUDIT TRIAL DELETING";
inline constexpr std::string_view kReportTitle = "  AUDIT TRIAL REPORT";
inline constexpr std::string_view kBackupDone = "BACKUP COMPLETED !";
inline constexpr std::string_view kDeleteDone = "DELETING COMPLETED !";
inline constexpr std::string_view kConfirm = "PLEASE CONFIRM ?";
inline constexpr std::string_view kConfirmTitle = "  WARNNING !";
inline constexpr std::string_view kFileQuestion = "BACKUP TO FILENAME ?";
inline constexpr std::string_view kFileFilter = "Audit trail";
// The record a deletion leaves: its range (old data) and the records removed (new data).
inline constexpr std::string_view kDeleteRecord = "AUDIT DELETE";

// What the screen asks the operator besides message boxes: the date range dialog and the
// file dialog. The view answers with its dialogs; tests answer from a script.
class AuditQuestions {
public:
    virtual ~AuditQuestions() = default;
    // The range dialog titled `title`; nothing when it was cancelled or closed.
    virtual std::optional<DateRange> dateRange(std::string_view title) = 0;
    // The file dialog titled `title` in `folder`, filter `filterName` with `pattern`;
    // "" when the operator gave no name.
    virtual std::string backupFile(std::string_view title, const std::string& folder, std::string_view filterName,
                                   const std::string& pattern) = 0;
};

// The seven columns of the list: the date as dd/mm/yyyy, time, ticket, staff, description,
// old and new data, with the screen's widths in pixels.
std::vector<ui::ListColumn> auditColumns();

// OPEN of Audit in CDRV2 under its index on date and time, titled "AUDIT TRAIL" (shared)
// or "AUDIT TRIAL" (exclusive, for the deletion). False when OPEN told the operator why.
bool openAudit(core::Context& cx, bool exclusive);

// The name the backup file dialog offers: today as ddmmyyyy followed by ".TXT".
std::string backupPattern(std::int32_t today);

class AuditTrailSession {
public:
    AuditTrailSession(core::Context& cx, AuditQuestions& ask, ports::Printing& printing);
    // Closes the Audit table.
    ~AuditTrailSession();
    AuditTrailSession(const AuditTrailSession&) = delete;
    AuditTrailSession& operator=(const AuditTrailSession&) = delete;

    // Opening the screen: every table closed, Audit opened shared, the first record current. False
    // (every table closed) when it cannot be opened: the screen does not open.
    bool open();
    ui::RecordList& list() { return *list_; }
    // False once the table could not be opened again after a deletion: the screen closes.
    bool isOpen() const { return list_ && !lost_; }
    // PRINT, BACKUP and DELETE need right 4.
    bool mayChange() const;

    // Search forward from the record after the current one for the trimmed text, in upper
    // case, within the record's date, time, ticket, staff, description and data. Found:
    // that record is current. Not found: "FIND NOT FOUND !" and the record the search
    // started from. An empty text does nothing. True when a record was found.
    bool AUDITFIND(std::string_view text);
    void AUDITSAVE();
    // The deletion asks "DELETE 3 AUDIT RECORDS OF 05/03/2024 - 09/03/2024 ?" first.
    void AUDITDEL();
    void AUDITREP();

private:
    std::string deleteQuestion(const DateRange& range);
    bool reopen();

    core::Context& cx_;
    AuditQuestions& ask_;
    ports::Printing& printing_;
    std::unique_ptr<ui::RecordList> list_;
    bool lost_ = false;
};

}  // namespace audit
