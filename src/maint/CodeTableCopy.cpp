/*
 * Copies the seven code-table files one after another between two folders named by context
 * variables, in either direction. copyAll walks kCodeTables in order, shows a note for each and
 * calls BACKLOOP, ignoring its result, so a missing, declined, busy or failed table does not stop
 * the rest. BACKLOOP checks the source, asks before overwriting, and on a restore holds the open
 * target during the copy. It then releases it, removes its .ntx index and records an audit event
 * with the new record count.
 */
#include "maint/CodeTableCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/AuditRecord.h"
#include "maint/MaintTexts.h"
#include "ports/Paths.h"
#include "ports/WholeFile.h"
#include "store/Table.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace maint {

namespace {

struct CodeTable {
    const char* file;
    const char* caption;  // nullptr: CTABLE's name + " TABLE"
};
// In the order they are copied.
constexpr CodeTable kCodeTables[] = {
    {"Cartype", "TYPE TABLE"},  {"Company", "COMPANY TABLE"}, {"Product", "PRODUCT TABLE"}, {"Subcon", nullptr},
    {"TruckDT", "TRUCK TABLE"}, {"Userlist", "USER TABLE"},   {"Replist", "REPORT TABLE"},
};

void copyAll(core::Context& cx, MaintDialogs& dialogs, std::string_view title, const char* fromVar, const char* toVar,
             bool restoring) {
    for (const CodeTable& t : kCodeTables) {
        // Only Subcon's caption comes from CTABLE: trimmed, upper-cased and followed by " TABLE".
        std::string caption =
            t.caption ? t.caption : xbase::upperAscii(xbase::trimBlanks(cx.text("CTABLE"))) + " TABLE";
        dialogs.note(title, caption);
        const std::string name = std::string(t.file) + ".dbf";
        BACKLOOP(cx, cx.text(fromVar) + name, cx.text(toVar) + name, restoring);
    }
}

}  // namespace

CopyResult BACKLOOP(core::Context& cx, const std::string& source, const std::string& target, bool restoring) {
    cx.areas().closeAll();
    const std::string from = ports::resolvePath(source);
    const std::string to = ports::resolvePath(target);
    if (!ports::pathExists(from)) {
        cx.ui.message(kRestoreTitle, "FILE:" + source + " NOT FOUND !", ports::MsgKind::Info);
        return CopyResult::SourceMissing;
    }
    if (ports::pathExists(to)) {
        cx.TSOUND(8);
        if (!cx.ui.yesNo(kRestoreTitle, "OVERWRITE FILE:" + target + " ?")) return CopyResult::Declined;
    }
    // A live table is held alone while it is replaced.
    std::unique_ptr<store::Table> held;
    if (restoring && ports::pathExists(to)) {
        // An open failure with that generic code and OS code is reported busy and skips this
        // table; any other error propagates to the caller.
        try {
            held = store::Table::open(to, store::OpenMode{false, false});
        } catch (const xbase::Error& e) {
            if (e.genCode != xbase::EG_OPEN || e.osCode != 32) throw;
            cx.ui.message(kRestoreTitle, "FILE:" + target + " BUSY !", ports::MsgKind::Info);
            return CopyResult::Busy;
        }
    }
    if (!ports::copyWhole(from, to)) {
        // The message carries the system's text for errno as the copy left it.
        cx.ui.message(kRestoreTitle, "FILE:" + target + " " + std::strerror(errno) + " !", ports::MsgKind::Info);
        return CopyResult::Failed;
    }
    if (restoring) {
        // Released before the index is removed and the table reopened for its count.
        held.reset();
        // Drops the last four characters, the ".dbf": "Company.dbf" gives the stem "Company", and
        // so "Company.ntx".
        std::string stem = to.substr(0, to.size() - 4);
        std::string index = ports::resolvePath(stem + ".ntx");
        if (ports::pathExists(index)) ::unlink(index.c_str());
        // A table put back whole (the user table with its passwords and rights among them)
        // is recorded: which one and how many records it now holds.
        std::string records = "?";
        // When this open fails, the count stays "?" and the event is still recorded.
        try {
            records = core::auditCountText(store::Table::open(to, store::OpenMode{true, true})->recCount());
        } catch (const xbase::Error&) {
            // the count is unknown; the restore is recorded all the same
        }
        // Only the file name is recorded: the text after the last slash or backslash; with
        // neither, find_last_of gives npos, npos + 1 is 0, and the whole target is kept.
        core::recordAuditEvent(cx, "", target.substr(target.find_last_of("/\\") + 1), records, kTableRestoreRecord);
    }
    return CopyResult::Copied;
}

void FCBACKUP(core::Context& cx, MaintDialogs& dialogs) {
    // All areas are closed once here and again by BACKLOOP before each table.
    cx.areas().closeAll();
    copyAll(cx, dialogs, kCodeBackupTitle, "CDRV1", "CDRV3", false);
}

void FCRESTORE(core::Context& cx, MaintDialogs& dialogs) {
    cx.areas().closeAll();
    copyAll(cx, dialogs, kCodeRestoreTitle, "CDRV3", "CDRV1", true);
}

}  // namespace maint
