/*
 * Runs the procedures of the code table list window without any widgets. It keeps the CODE filter
 * and the SEARCH text as padded 20-character strings, moves the current record of the list's work
 * area, and redraws the list after each procedure. The window calls the entry points (OK, ADD,
 * enter, codeFieldLeft and the rest), which map onto the procedures; OK and close only set flags
 * that the window reads through closing(). Enter is unbound while an editor runs, so it cannot
 * reach CSELECT. Deletion takes a lock first, and a file lock for users so the last-administrator
 * check holds.
 */
#include "codes/BrowserSession.h"

#include "codes/EditorSession.h"
#include "core/Rights.h"
#include "core/UserAccess.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"
#include "xbase/Transform.h"

namespace codes {

BrowserSession::BrowserSession(core::Context& cx, CodeScreens& picker, PopMode mode, int table, int area,
                               std::string_view startFilter)
    : cGet1(xbase::padTo(upperCode(startFilter), kFieldWidth)),
      cGet2(kFieldWidth, ' '),
      cx_(cx),
      picker_(picker),
      mode_(mode),
      info_(codeTable(table, cx.variableText("CTABLE"))),
      list_(cx.areas(), area, cx.rt(), info_.columns) {}

bool BrowserSession::canEdit() const {
    // The rights text is read from CTRUSTEE on every call; the users right is needed only on table
    // 7.
    const std::string rights = cx_.text("CTRUSTEE");
    return core::hasRight(rights, core::kRightCodeTables) &&
           (info_.number != kUserTable || core::hasRight(rights, core::kRightUsers));
}

std::string BrowserSession::recordCount() const {
    // trimBlanks strips any padding the picture adds before "Rec.=" is put in front.
    std::string n = xbase::transform(xbase::Value::integer(table().recCount()), "999,999,999,999", cx_.rt().settings);
    return "Rec.=" + std::string(xbase::trimBlanks(n));
}

// --- what the window runs ----------------------------------------------------------------

void BrowserSession::opened() { CFILTER(); }

void BrowserSession::OK() {
    lpAccept = true;
    closing_ = true;
}

void BrowserSession::ADD() {
    // Enter is unbound while the editor runs, so Enter inside the editor cannot trigger CSELECT on
    // the list; it is bound again once CEDIT returns.
    enterBound_ = false;
    CEDIT(true);
    enterBound_ = true;
}

void BrowserSession::EDIT() {
    enterBound_ = false;
    CEDIT(false);
    enterBound_ = true;
}

void BrowserSession::enter() {
    if (enterBound_) CSELECT(0);
}

void BrowserSession::doubleClick() { CSELECT(1); }

void BrowserSession::codeFieldLeft(std::string_view text) {
    cGet1 = xbase::padTo(text, kFieldWidth);
    CFILTER();
}

void BrowserSession::searchFieldLeft(std::string_view text) {
    cGet2 = xbase::padTo(text, kFieldWidth);
    CSEARCH();
}

// --- the procedures ------------------------------------------------------------------------

void BrowserSession::CGOTOP(int where) {
    TS_PROCEDURE(cx_.procedures(), "CGOTOP");
    // Any value other than 0 goes to the last row.
    if (where == 0)
        list_.top();
    else
        list_.bottom();
}

void BrowserSession::CSELECT(int /*origin*/) {
    TS_PROCEDURE(cx_.procedures(), "CSELECT");
    store::Table& t = table();
    // Deleted rows are refused both for editing and for picking; at end of file there is no row to
    // test.
    if (!t.eof() && t.deleted()) {
        cx_.ui.message(kBrowserTitle, "DELETED RECORD !", ports::MsgKind::Info);
        return;
    }
    // In maintenance mode, selecting a row edits it instead of accepting it.
    if (mode_ == PopMode::Maintenance) {
        if (!canEdit()) {
            cx_.ui.message(kBrowserTitle, core::kNoAuthority, ports::MsgKind::Info);
            return;
        }
        EDIT();
        return;
    }
    // In a pick list, a position past the last row accepts nothing and the window stays open.
    if (!t.eof()) OK();
}

bool BrowserSession::CFILTER() {
    TS_PROCEDURE(cx_.procedures(), "CFILTER");
    store::Table& t = table();
    const std::uint32_t remembered = t.recno();
    // Example: "ab" becomes "AB" followed by 18 blanks, and the seek then uses "AB".
    cGet1 = xbase::padTo(upperCode(cGet1), kFieldWidth);
    const std::string prefix = xbase::trimTrailing(cGet1);
    if (prefix.empty()) {
        // An empty filter is the first row; an empty table has none and that is no
        // failed search.
        t.goTop();
    } else if (!t.seekKey(prefix)) {
        // A failed seek leaves the table positioned elsewhere, so the row from before is restored.
        t.goTo(remembered);
        cx_.ui.message(kBrowserTitle, "FIND NOT FOUND !", ports::MsgKind::Info);
    }
    list_.refresh();
    // Always true: a code that is not found still lets the operator leave the field.
    return true;
}

void BrowserSession::CSEARCH() {
    TS_PROCEDURE(cx_.procedures(), "CSEARCH");
    const std::string what = upperCode(xbase::trimTrailing(cGet2));
    // An empty SEARCH text does nothing, not even a message.
    if (what.empty()) return;
    store::Table& t = table();
    const std::uint32_t remembered = t.recno();
    const std::string filter = xbase::trimTrailing(cGet1);
    const int codeField = t.fieldIndex("CODE"), nameField = t.fieldIndex("NAME");
    // An empty filter makes every row count as inside it.
    auto inFilter = [&] { return t.raw(codeField).substr(0, filter.size()) == filter; };
    // The search starts on the row after the current one, so pressing SEEK again finds the next
    // match.
    t.skip(1);
    while (!t.eof()) {
        std::string both = upperCode(std::string(t.raw(codeField)) + std::string(t.raw(nameField)));
        // The loop also stops at the first row whose CODE no longer begins with the filter.
        // Example: with filter "A" and text "OIL", starting from "A01" it stops on "A02" if that
        // row holds OIL; otherwise a row "B01" ends the search as not found.
        if (both.find(what) != std::string::npos || !inFilter()) break;
        t.skip(1);
    }
    if (t.eof() || !inFilter()) {
        cx_.ui.message(kSearchTitle, "FIND NOT FOUND !", ports::MsgKind::Warning);
        t.goTo(remembered);
    }
    list_.refresh();
}

void BrowserSession::CDELETE() {
    TS_PROCEDURE(cx_.procedures(), "CDELETE");
    store::Table& t = table();
    if (t.eof()) return;  // no row to delete or recall
    const bool recall = t.deleted();
    if (!cx_.ui.yesNo(kConfirmTitle, recall ? "DATA RECALL ?" : "DATA DELETE ?")) return;
    // The list's work area is selected so the lock helpers act on this table.
    cx_.areas().select(list_.area());
    store::HelperContext hc = cx_.helpers();
    // Deleting a user depends on the other users (right 14 stays with a live one): that
    // is decided under the table's lock, so that two workstations cannot each delete one
    // of the last two holders.
    const bool userDelete = info_.number == kUserTable && !recall;
    // When the lock fails nothing is changed; the locks are still released and the list is redrawn
    // below.
    if (userDelete ? store::FIL_LOCK(hc, 0) : store::REC_LOCK(hc, 0)) {
        // The record is checked again under the lock, so a row that another workstation deleted
        // meanwhile skips the administrator test.
        if (userDelete && !t.deleted() && core::hasRight(t.get("TRUSTEE").textOrEmpty(), core::kRightUsers) &&
            !core::anotherUserAdministrator(t, t.recno())) {
            cx_.areas().unlockAll();
            cx_.ui.message(kBrowserTitle, core::kLastUserAdministrator, ports::MsgKind::Warning);
            list_.refresh();
            return;
        }
        // What the operator confirmed is done, whatever another workstation did meanwhile.
        if (recall)
            t.recall();
        else
            t.deleteRecord();
        // The change is committed while the lock is still held.
        t.commit();
    }
    cx_.areas().unlockAll();
    list_.refresh();
}

void BrowserSession::CEDIT(bool append) {
    TS_PROCEDURE(cx_.procedures(), "CEDIT");
    store::Table& t = table();
    // Editing needs a live row, while an append works even on an empty table.
    if (!append && (t.eof() || t.deleted())) {
        cx_.ui.message(kUpdateTitle, "NOT AUTHORITY !", ports::MsgKind::Info);
        return;
    }
    // editorOf chooses the editor from the table number; the list is redrawn afterwards to show
    // what it changed.
    editorOf(info_.number, cx_, picker_, list_, append);
    list_.refresh();
}

void BrowserSession::BROWADJ() { codes::BROWADJ(cx_, list_); }

void BROWADJ(core::Context& cx, ui::RecordList& list) {
    TS_PROCEDURE(cx.procedures(), "BROWADJ");
    store::Table& t = list.table();
    if (!t.eof()) {
        const std::uint32_t row = t.recno();
        int above = 0;
        // At most rows()-1 rows are counted, which puts the row on the last line, and stepping
        // back stops early at the start of the table. Example: with 10 lines, the 3rd record gets
        // above=2 (the third line) and the 50th gets 9 (the last line).
        while (above < list.rows() - 1) {
            t.skip(-1);
            if (t.bof()) break;
            ++above;
        }
        // The record is restored before the line is set, so the new row stays the highlighted one.
        t.goTo(row);
        list.setRowPos(above);
    }
    list.refresh();
}

}  // namespace codes
