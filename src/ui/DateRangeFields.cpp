/*
 * Builds the START and STOP date fields shared by range screens, and the modal dialog around them.
 * Each field is a picture line edit whose leave check reads its text as a dd/mm/yyyy day.
 * DateRangeFields moves Enter in START to STOP. DateRangeDialog routes Enter in STOP and the OK
 * click to tryAccept, which accepts only after every pending field check and both date checks
 * pass.
 */
#include "ui/DateRangeFields.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ListButton.h"
#include "ui/PictureLineEdit.h"
#include "ui/Text.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace ui {

namespace {

constexpr const char* kDateFormat = "dd/mm/yyyy";

PictureLineEdit* dateField(QWidget* parent, const char* name, std::int32_t day) {
    auto* e = new PictureLineEdit(PictureRules("99/99/9999", 'C', 10, 0), parent);
    e->setObjectName(name);
    e->setValue(xbase::Value::text(xbase::dtoc(day, kDateFormat)));
    // The text is turned back into code page 874 for the xbase date reader; a day of 0 means no
    // date, so the field beeps and refuses to be left.
    e->valid = [e] {
        if (DateRangeFields::dayOf(cp874(e->text())) != 0) return true;
        QApplication::beep();
        return false;
    };
    return e;
}

}  // namespace

std::int32_t DateRangeFields::dayOf(std::string_view text) { return xbase::ctod(text, kDateFormat, 1950); }

DateRangeFields::DateRangeFields(QWidget* parent, const core::DateRange& initial)
    : start_(dateField(parent, "START", initial.start)), stop_(dateField(parent, "STOP", initial.stop)) {
    // The lambda captures this, so the object must not be copied or moved after construction while
    // the field can still call it.
    start_->afterEnter = [this] { stop_->setFocus(Qt::TabFocusReason); };
}

bool DateRangeFields::check() { return start_->check() && stop_->check(); }

core::DateRange DateRangeFields::range() const { return {dayOf(cp874(start_->text())), dayOf(cp874(stop_->text()))}; }

DateRangeDialog::DateRangeDialog(std::string_view title, std::int32_t today, QWidget* parent)
    : QDialog(parent), fields_(this, {today, today}) {
    setWindowTitle(qtext(title));
    setModal(true);
    setFixedSize(240, 140);
    ok_ = listButton("OK", "", this);
    auto* cancel = listButton("CANCEL", "", this);
    // Leaving a field for CANCEL must not be blocked by a text that is no date, so the leave
    // checks are skipped when the focus goes there.
    for (PictureLineEdit* e : {fields_.start(), fields_.stop()}) e->skipCheckFor(cancel);
    auto* form = new QFormLayout;
    form->addRow("START", fields_.start());
    form->addRow("STOP", fields_.stop());
    auto* row = new QHBoxLayout;
    row->addWidget(ok_);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    fields_.stop()->afterEnter = [this] { tryAccept(); };
    connect(ok_, &QPushButton::clicked, this, &DateRangeDialog::tryAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fields_.start()->setFocus(Qt::OtherFocusReason);
}

void DateRangeDialog::tryAccept() {
    // Pending checks run first, so a field still being edited is checked before the range; either
    // failure keeps the dialog open with the focus on the field at fault.
    if (!PictureLineEdit::runPendingChecks() || !fields_.check()) return;
    accept();
}

}  // namespace ui
