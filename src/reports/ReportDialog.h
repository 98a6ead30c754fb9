#pragma once
// The report dialog over a report form (ReportForm.h): a row of fields for every row of
// the form (the first with the chosen report's name beside it, each range from - to), a
// progress bar, and the buttons PRINTER, START and CANCEL. Each field is named after its
// value and checked by the form as the operator leaves it. START runs the report (the bar
// moves while it does) and the dialog stays for the next one; CANCEL while it runs stops it. The weighing
// report's "  REPORT SECTION" (REPORT) and the code-table report's "    CODE TABLE REPORT
// SECTION" (CODREPORT) are this dialog over their forms.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ports/Printing.h"
#include "reports/ReportForm.h"

class QLabel;

namespace ui {
class PictureLineEdit;
}

namespace reports {

class ReportRunBar;

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(ReportForm& form, QWidget* parent = nullptr);

    // What START prints with, what PRINTER runs, and what START adds to the run (the
    // preview's CSV copy, the input box of page-layout formats).
    std::function<std::unique_ptr<ports::Printing>()> makePrinting;
    std::function<void()> printerSetup;
    ReportOptions options;

    // The field of a value (cRepNam, cComBeg, ..., CODEBEG), named after it.
    ui::PictureLineEdit* field(const std::string& name) const;

    // The outcome of the last START.
    ReportOutcome outcome() const { return outcome_; }
    bool running() const;

    void START();
    void CANCEL();

private:
    // After a check: the fields whose values it changed, the field checked when it passed,
    // the report's name and which fields take input.
    void refresh(const std::map<std::string, std::string>& before, const std::string& checked, bool passed);
    void showValue(const std::string& name);
    void showEditable(const std::string& name);

    ReportForm& form_;
    std::map<std::string, ui::PictureLineEdit*> fields_;
    QLabel* name_;
    ReportRunBar* bar_;
    ReportOutcome outcome_ = ReportOutcome::Blank;
};

}  // namespace reports
