/*
 * A modal dialog with two calendar date fields, both starting at `today`, and OK and CANCEL
 * buttons. `today` is a Julian day number. startDay and stopDay convert the chosen QDates back
 * with toJulianDay, so the caller gets the same day numbering it passed in.
 */
#include "maint/DateRangeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Text.h"

namespace maint {

namespace {
// The day is a Julian day number, shown as dd/MM/yyyy with a calendar popup.
QDateEdit* dateField(std::int32_t day, QWidget* parent, const char* name) {
    auto* e = new QDateEdit(QDate::fromJulianDay(day), parent);
    e->setDisplayFormat("dd/MM/yyyy");
    e->setCalendarPopup(true);
    e->setObjectName(name);
    return e;
}
}  // namespace

DateRangeDialog::DateRangeDialog(std::string_view title, std::int32_t today, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::qtext(title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    start_ = dateField(today, this, "START");
    stop_ = dateField(today, this, "STOP");
    grid->addWidget(new QLabel("START", this), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(new QLabel("STOP", this), 1, 0);
    grid->addWidget(stop_, 1, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("CANCEL", this);
    for (QPushButton* b : {ok, cancel}) {
        // No button is auto-default, so only the OK set as default below answers Enter.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
    ok->setDefault(true);  // Enter in a date field is OK
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// toJulianDay returns a 64-bit count, narrowed here to the 32-bit day numbers the callers use.
std::int32_t DateRangeDialog::startDay() const { return static_cast<std::int32_t>(start_->date().toJulianDay()); }
std::int32_t DateRangeDialog::stopDay() const { return static_cast<std::int32_t>(stop_->date().toJulianDay()); }

}  // namespace maint
