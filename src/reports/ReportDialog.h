#pragma once
// The dialog "  REPORT SECTION" (REPORT) over its session: a row of fields for every
// selection value (REPORT with the report's name beside it, EJECT, then each range from
// - to), a progress bar, and the buttons PRINTER, START and CANCEL. START runs the report
// (the bar moves while it does) and the dialog closes; CANCEL while it runs stops it.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ports/Printing.h"
#include "reports/ReportDialogSession.h"

class QLabel;

namespace ui {
class PictureLineEdit;
}

namespace reports {

class ReportRunBar;

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(ReportDialogSession& session, QWidget* parent = nullptr);

    // What START prints with, what PRINTER runs, and what START adds to the run (the
    // preview's CSV copy, the input box of page-layout formats).
    std::function<std::unique_ptr<ports::Printing>()> makePrinting;
    std::function<void()> printerSetup;
    ReportOptions options;

    // The field of a selection value (cRepNam, cComBeg, ...), named after it.
    ui::PictureLineEdit* field(const std::string& name) const;

    ReportOutcome outcome() const { return outcome_; }
    bool running() const;

    void START();
    void CANCEL();

private:
    void showValue(const std::string& name);

    ReportDialogSession& session_;
    std::map<std::string, ui::PictureLineEdit*> fields_;
    QLabel* name_;
    ReportRunBar* bar_;
    ReportOutcome outcome_ = ReportOutcome::Blank;
};

}  // namespace reports
