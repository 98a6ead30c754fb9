/*
 * Edits one record of a code table without any widgets. The constructor maps each form field to
 * its table column. begin() positions the table and copies that record into values. The picker's
 * form then edits values, calling leave(), SAVE() or CANCEL(). finish() writes the record under a
 * lock, or goes back to the remembered record. runEditor keeps the order begin, picker.editor,
 * finish: finish needs saved_ and the values and before_ that begin filled. The CEDIT functions
 * and editorOf send a table number into that sequence.
 */
#include "codes/EditorSession.h"

#include <cmath>
#include <stdexcept>

#include "codes/BrowserSession.h"
#include "codes/CodeTables.h"
#include "core/Rights.h"
#include "store/TableHelpers.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace codes {

namespace {

// Two values of different types are never equal. Char values are compared without trailing blanks,
// so "AB" equals "AB   ". An Array always counts as changed.
bool sameValue(const xbase::Value& a, const xbase::Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case xbase::Type::Char: return xbase::trimTrailing(a.str()) == xbase::trimTrailing(b.str());
        case xbase::Type::Number: return a.num() == b.num();
        case xbase::Type::Date: return a.jdn() == b.jdn();
        case xbase::Type::Logical: return a.logical() == b.logical();
        case xbase::Type::Nil: return true;
        case xbase::Type::Array: return false;  // no field holds one
    }
    return false;
}

}  // namespace

// Each form field is resolved to its table column once. The first name the table lacks throws
// xbase::Error 1003 with the table's path, so no session exists for a table of another layout.
EditorSession::EditorSession(core::Context& cx, CodeScreens& picker, int table, ui::RecordList& list, bool append)
    : cx_(cx), picker_(picker), table_(table), list_(list), append_(append), fields_(formFields(table, cx)) {
    store::Table& t = this->table();
    for (const FormField& f : fields_) {
        int i = t.fieldIndex(f.field);
        if (i < 0) {
            // A table of another layout: said plainly rather than edited wrongly.
            xbase::Error e(xbase::EG_NOVAR, "BASE", 1003, "Variable does not exist", f.field);
            e.filename = t.dbf().path();
            throw e;
        }
        tableField_.push_back(i);
    }
}

store::Table& EditorSession::table() const { return list_.table(); }

// type, width and decimals all read the table's field definition for form field i's column.
char EditorSession::type(int i) const { return table().fields()[static_cast<std::size_t>(fieldIndex(i))].type; }
int EditorSession::width(int i) const { return table().fields()[static_cast<std::size_t>(fieldIndex(i))].len; }
int EditorSession::decimals(int i) const { return table().fields()[static_cast<std::size_t>(fieldIndex(i))].dec; }

std::string EditorSession::title() const { return append_ ? "  APPEND NEW DATA" : "  UPDATE DATA"; }

// remembered_ is taken before any move. In edit mode a table at eof has no current record, so the
// form never opens. before_ is the snapshot that write() compares against. codeBefore_ stays empty
// in append mode, so every non-empty new code is looked up.
bool EditorSession::begin() {
    store::Table& t = table();
    remembered_ = t.recno();
    if (append_) {
        backToRecord();  // the blank record past the last: every field empty or zero
    } else if (t.eof()) {
        cx_.ui.message(kUpdateTitle, "OUT OF DATA !", ports::MsgKind::Info);
        return false;
    }
    values.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) values.push_back(t.get(tableField_[i]));
    before_ = values;
    codeBefore_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].rule == FieldRule::Code && !append_) codeBefore_ = xbase::trimTrailing(values[i].str());
    return true;
}

// The record the form edits: the remembered one, or in append mode the blank record past
// the last (wherever the last is now that other workstations may have appended).
void EditorSession::backToRecord() {
    store::Table& t = table();
    // With 120 records, append mode goes to record 121, the blank record; the count is read each
    // time.
    t.goTo(append_ ? t.recCount() + 1 : remembered_);
}

// Pricing trims blanks first, so " 3 " passes while "5" and "12" fail. A code is upper-cased,
// trimmed and padded to the field width, and it is written back into values[i] even when refused:
// "ab" in a width-6 field becomes "AB    ".
bool EditorSession::leave(int i) {
    const FormField& f = fields_.at(static_cast<std::size_t>(i));
    xbase::Value& v = values.at(static_cast<std::size_t>(i));
    switch (f.rule) {
        case FieldRule::None: return true;
        case FieldRule::Name: return v.isText() && !xbase::trimBlanks(v.str()).empty();
        case FieldRule::Pricing: {
            std::string s(v.isText() ? xbase::trimBlanks(v.str()) : std::string_view());
            return s.size() == 1 && s[0] >= '0' && s[0] <= '4';
        }
        case FieldRule::Code: break;
    }
    std::string code = xbase::trimTrailing(upperCode(v.isText() ? v.str() : std::string()));
    v = xbase::Value::text(xbase::padTo(code, static_cast<std::size_t>(width(i))));
    // An empty code fails without a message.
    if (code.empty()) return false;
    // A record keeping its own code in edit mode is not looked up, so it cannot find itself.
    if (code == codeBefore_) return true;
    // Deleted records keep their codes in the index, so they count as taken too.
    store::Table& t = table();
    std::string key = xbase::padTo(code, static_cast<std::size_t>(t.index(t.order()).keySize()));
    bool taken = t.seekKey(key);
    // seekKey moves the record pointer, so the form's record is restored before anything else
    // reads the table.
    backToRecord();
    if (taken) {
        cx_.ui.message(kWarningTitle, "REPLICATION DATA !", ports::MsgKind::Warning);
        return false;
    }
    return true;
}

bool EditorSession::SAVE() {
    // Every field, not only the one SAVE was pressed from: a name never entered is as
    // wrong as one emptied.
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        if (!leave(i)) {
            // failed_ is the first failing index in form order. saved_ and closing_ change only
            // when every field passes.
            failed_ = i;
            return false;
        }
    }
    failed_ = -1;
    saved_ = closing_ = true;
    return true;
}

bool EditorSession::userButtons() const {
    // This holds only for the user table, in edit mode, when CTRUSTEE holds core::kRightUsers.
    return table_ == kUserTable && !append_ && core::hasRight(cx_.text("CTRUSTEE"), core::kRightUsers);
}

void EditorSession::PASSWORD() {
    // The check is repeated so a call that bypasses the form does nothing. The table goes back
    // onto the edited record in the list's area, since leave() seeks may have moved it, and the
    // picker's dialog then works on that record.
    if (!userButtons()) return;
    backToRecord();
    cx_.areas().select(list_.area());
    picker_.password();
}

void EditorSession::TRUSTEE() {
    if (!userButtons()) return;
    backToRecord();
    cx_.areas().select(list_.area());
    picker_.rights();
}

void EditorSession::write(bool appended) {
    store::Table& t = table();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const xbase::Value& v = values[i];
        // In edit mode only what the operator changed is written: a field left alone
        // keeps whatever another workstation stored meanwhile (a type's ticket counters
        // advanced by a weighing, a truck's tare recorded at a weigh-out).
        if (!appended && sameValue(v, before_[i])) continue;
        const store::FieldDef& fd = t.fields()[static_cast<std::size_t>(tableField_[i])];
        // Numbers are rebuilt to the column's layout. With len 9 and dec 3, the integer part gets
        // 9-3-1 = 5 digits; with dec 0, 12.6 is rounded to 13.
        if (fd.type == 'N' && v.isNumber()) {
            if (fd.dec > 0)
                t.put(tableField_[i], xbase::Value::number(v.num(), fd.len - fd.dec - 1, fd.dec));
            else
                t.put(tableField_[i], xbase::Value::integer(static_cast<std::int64_t>(std::llround(v.num())), fd.len));
        } else {
            t.put(tableField_[i], v);
        }
    }
}

void EditorSession::finish() {
    store::Table& t = table();
    std::string code;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].rule == FieldRule::Code && values[i].isText()) code = xbase::trimTrailing(values[i].str());
    // Nothing is written without SAVE or with an empty code; the table goes back to the remembered
    // record and the list is redrawn.
    if (!saved_ || code.empty()) {
        t.goTo(remembered_);
        list_.refresh();
        return;
    }
    // Code fields are upper-cased once more before writing.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].rule == FieldRule::Code) values[i] = xbase::Value::text(upperCode(values[i].str()));
    cx_.areas().select(list_.area());
    store::HelperContext hc = cx_.helpers();
    if (append_) {
        // The record is written and committed only when both adding and locking succeed. Locks are
        // released either way.
        if (store::ADD_REC(hc, 0) && store::REC_LOCK(hc, 0)) {
            write(true);
            t.commit();
        }
        cx_.areas().unlockAll();
        BROWADJ(cx_, list_);
        return;
    }
    // The remembered record is reselected because checks and user dialogs may have moved the
    // pointer. Only changed fields are written.
    t.goTo(remembered_);
    if (store::REC_LOCK(hc, 0)) {
        write(false);
        t.commit();
    }
    cx_.areas().unlockAll();
    list_.refresh();
}

// --- the seven editors ---------------------------------------------------------------------

namespace {

// The session lives only for this call.
void runEditor(int number, core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    EditorSession s(cx, picker, number, list, append);
    if (!s.begin()) return;
    picker.editor(s);
    s.finish();
}

}  // namespace

// Each editor registers its name with TS_PROCEDURE and runs the shared procedure with its own
// table number.
void CEDIT01(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT01");
    runEditor(1, cx, picker, list, append);
}
void CEDIT02(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT02");
    runEditor(2, cx, picker, list, append);
}
void CEDIT03(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT03");
    runEditor(3, cx, picker, list, append);
}
void CEDIT04(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT04");
    runEditor(4, cx, picker, list, append);
}
void CEDIT05(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT05");
    runEditor(5, cx, picker, list, append);
}
void CEDIT06(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT06");
    runEditor(6, cx, picker, list, append);
}
void CEDIT07(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    TS_PROCEDURE(cx.procedures(), "CEDIT07");
    runEditor(7, cx, picker, list, append);
}

void editorOf(int number, core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append) {
    using Editor = void (*)(core::Context&, CodeScreens&, ui::RecordList&, bool);
    static constexpr Editor editors[] = {CEDIT01, CEDIT02, CEDIT03, CEDIT04, CEDIT05, CEDIT06, CEDIT07};
    // A number outside kFirstTable..kLastTable throws before indexing. Otherwise number - 1 picks
    // the editor, so 3 runs CEDIT03.
    if (number < kFirstTable || number > kLastTable) throw std::out_of_range("code table " + std::to_string(number));
    editors[number - 1](cx, picker, list, append);
}

}  // namespace codes
