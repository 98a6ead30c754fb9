#pragma once
// The editor form of a code table without its widgets: the procedure the seven editors
// CEDIT01 .. CEDIT07 share, told the table's fields (FormFields.h). It edits one record
// and writes it back under a record lock: in append mode a new record, in edit mode the
// browser's highlighted one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeScreens.h"
#include "codes/FormFields.h"
#include "core/Context.h"
#include "ui/RecordList.h"
#include "xbase/Value.h"

namespace codes {

inline constexpr std::string_view kWarningTitle = "  WARNNING !";

class EditorSession {
public:
    // Over the table of the list's work area.
    EditorSession(core::Context& cx, CodeScreens& picker, int table, ui::RecordList& list, bool append);

    // Before the form shows: remembers the record, positions (append: on the blank record past the
    // last one) and copies the fields into the form. False, after "OUT OF DATA !", when
    // edit mode finds the table past its last record.
    bool begin();

    bool appending() const { return append_; }
    // "  APPEND NEW DATA" or "  UPDATE DATA".
    std::string title() const;
    const std::vector<FormField>& fields() const { return fields_; }
    // Type, width and decimals of a form field's table field.
    char type(int i) const;
    int width(int i) const;
    int decimals(int i) const;

    // The form's values, one per field, as the operator has them now.
    std::vector<xbase::Value> values;

    // The leave check of field `i` with its value as it stands: false keeps the focus
    // there (a duplicate code shows "REPLICATION DATA !").
    bool leave(int i);
    // The user form in edit mode for a user with right 14 shows PASSWORD and TRUSTEE.
    bool userButtons() const;
    void PASSWORD();
    void TRUSTEE();
    // SAVE runs the check of every field, in the form's order, as leaving each would:
    // the first that fails keeps the form open (failedField() says which; its message
    // has been shown). True when the form closes to be saved. CANCEL closes it without a
    // check; the close box is a CANCEL.
    bool SAVE();
    int failedField() const { return failed_; }
    void CANCEL() { closing_ = true; }
    bool closing() const { return closing_; }
    bool saved() const { return saved_; }

    // Once the form has closed: writes the record when SAVE was pressed
    // with a code, else goes back to the remembered record; redraws the list.
    void finish();

private:
    store::Table& table() const;
    int fieldIndex(int i) const { return tableField_[static_cast<std::size_t>(i)]; }
    void write(bool appended);
    void backToRecord();

    core::Context& cx_;
    CodeScreens& picker_;
    int table_;
    ui::RecordList& list_;
    bool append_;
    std::vector<FormField> fields_;
    std::vector<int> tableField_;
    std::vector<xbase::Value> before_;  // the record as the form read it
    std::string codeBefore_;
    std::uint32_t remembered_ = 0;
    bool saved_ = false;
    bool closing_ = false;
    int failed_ = -1;
};

// The seven editors: each runs the common procedure with its table's fields, showing the
// form through the picker.
void CEDIT01(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT02(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT03(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT04(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT05(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT06(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
void CEDIT07(core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append = false);
// The editor of table `number` (1..7).
void editorOf(int number, core::Context& cx, CodeScreens& picker, ui::RecordList& list, bool append);

}  // namespace codes
