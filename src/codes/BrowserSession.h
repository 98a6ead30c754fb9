#pragma once
// The list window of POPCODE without its widgets: the shared values of the open screen
// (the CODE filter cGet1, the SEARCH text cGet2, the accept flag lpAccept), the list of
// the table's rows, and the procedures the buttons and keys run: CGOTOP, CSELECT,
// CFILTER, CSEARCH, CDELETE, CEDIT and BROWADJ.
//
// The list's highlighted row is the current record of the table's work area; every
// procedure acts on it and redraws the list.
#include <string>
#include <string_view>

#include "codes/CodeScreens.h"
#include "codes/CodeTables.h"
#include "codes/PopCode.h"
#include "core/Context.h"
#include "ui/RecordList.h"

namespace codes {

class BrowserSession {
public:
    static constexpr int kFieldWidth = 20;  // the CODE and SEARCH fields

    // Over the table open in work area `area`; `startFilter` is the CODE filter the list
    // opens with (padded to 20 characters).
    BrowserSession(core::Context& cx, CodeScreens& picker, PopMode mode, int table, int area,
                   std::string_view startFilter = {});

    PopMode mode() const { return mode_; }
    int tableNumber() const { return info_.number; }
    const CodeTable& info() const { return info_; }
    const std::string& title() const { return info_.title; }
    ui::RecordList& list() { return list_; }
    store::Table& table() const { return list_.table(); }
    core::Context& context() { return cx_; }
    CodeScreens& picker() { return picker_; }

    // The shared values of the screen: the CODE filter (upper case) and the SEARCH text,
    // each 20 characters, and the accept flag.
    std::string cGet1;
    std::string cGet2;
    bool lpAccept = false;

    // ADD, EDIT and DELETE are enabled only for a user with right 4 and, on the user
    // table, right 14 as well.
    bool canEdit() const;
    // "Rec.=" and the table's record count, deleted records included ("Rec.=1,234").
    std::string recordCount() const;
    // Enter runs CSELECT only while it is bound: from opening to closing, except while an
    // editor is open.
    bool enterBound() const { return enterBound_; }

    // --- what the window runs ----------------------------------------------------------
    // Once the window has opened: CFILTER once with the start filter.
    void opened();
    // OK: accepts the highlighted row as it is (deleted rows too) and closes.
    void OK();
    // ADD and EDIT: the editor in append or edit mode, Enter unbound meanwhile.
    void ADD();
    void EDIT();
    // DELETE, TOP and BOTTOM, SEEK.
    void DELETE() { CDELETE(); }
    void TOP() { CGOTOP(0); }
    void BOTTOM() { CGOTOP(1); }
    void SEEK() { CSEARCH(); }
    // The Enter key (when bound) and a double click on a row.
    void enter();
    void doubleClick();
    // The CODE and SEARCH fields were left with these texts (their validations).
    void codeFieldLeft(std::string_view text);
    void searchFieldLeft(std::string_view text);
    // The close box: the window closes without accepting.
    void close() { closing_ = true; }
    // The window is to close now (OK, or an accepting Enter or double click in a pick list).
    bool closing() const { return closing_; }
    // Called once the window has closed: Enter is no longer bound.
    void closed() { enterBound_ = false; }

    // --- the procedures ----------------------------------------------------------------
    // 0: first row, 1: last row.
    void CGOTOP(int where);
    // On the highlighted row (origin 0 Enter, 1 double click: no difference).
    void CSELECT(int origin = 0);
    // The first code that begins with the trimmed CODE filter; "FIND NOT FOUND !" and back
    // to the row it was on when there is none. The field always validates.
    bool CFILTER();
    // The next row within the CODE filter whose CODE and NAME contain the SEARCH text.
    void CSEARCH();
    // Deletes or recalls the highlighted row after the confirmation.
    void CDELETE();
    // The table's editor (CEDIT01 .. CEDIT07) in append or edit mode.
    void CEDIT(bool append);
    // After an append: puts the new row as low in the window as the rows above it allow.
    void BROWADJ();

private:
    core::Context& cx_;
    CodeScreens& picker_;
    PopMode mode_;
    CodeTable info_;
    ui::RecordList list_;
    bool enterBound_ = true;
    bool closing_ = false;
};

// BROWADJ on any list: after an append, the new row (the table's current record) goes on
// the line as low in the window as the rows above it allow: the first row of the table
// on the first line, any later row at most on the last line.
void BROWADJ(core::Context& cx, ui::RecordList& list);

}  // namespace codes
