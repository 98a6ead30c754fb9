#pragma once
// START and STOP as every screen that asks for a range of days shows them: dd/mm/yyyy
// through the picture 99/99/9999, a field that holds no date keeps the focus (with a
// beep), and Enter in START moves to STOP. What Enter in STOP does is the screen's: OK
// in the date range dialog, the next field in the link's remote dialog.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/DateRange.h"

class QPushButton;

namespace ui {

class PictureLineEdit;

class DateRangeFields {
public:
    // The two fields, children of `parent`, showing `initial`.
    DateRangeFields(QWidget* parent, const core::DateRange& initial);
    PictureLineEdit* start() const { return start_; }
    PictureLineEdit* stop() const { return stop_; }
    // Runs both leave checks; false has put the focus on the first field without a date.
    bool check();
    // The days the fields hold (0 for a field that holds no date).
    core::DateRange range() const;
    // The day a text reads as in dd/mm/yyyy (d/m/yyyy too; a two-digit year from 1950
    // on), 0 when it is no date.
    static std::int32_t dayOf(std::string_view text);

private:
    PictureLineEdit* start_;
    PictureLineEdit* stop_;
};

// The modal "START" / "STOP" dialog with OK and CANCEL, both dates `today` at first. OK
// (and Enter in STOP) accepts only when both fields hold a date; CANCEL and the close box
// abandon.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(std::string_view title, std::int32_t today, QWidget* parent = nullptr);
    PictureLineEdit* startField() const { return fields_.start(); }
    PictureLineEdit* stopField() const { return fields_.stop(); }
    QPushButton* okButton() const { return ok_; }
    core::DateRange range() const { return fields_.range(); }

private:
    void tryAccept();
    DateRangeFields fields_;
    QPushButton* ok_;
};

}  // namespace ui
