#pragma once
// The dialog "    CODE TABLE REPORT SECTION" (CODREPORT) over its session: the REPORT field
// (taking input only while it is blank), the two CODE fields, a progress bar, and the
// buttons PRINTER, START and CANCEL. START runs the report into the print preview and the
// dialog closes; CANCEL while it runs stops it.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "ports/Printing.h"
#include "reports/CodeTableReport.h"

class QLabel;

namespace ui {
class PictureLineEdit;
}

namespace reports {

class ReportRunBar;

class CodeReportDialog : public QDialog {
    Q_OBJECT
public:
    CodeReportDialog(CodeReportSession& session, QWidget* parent = nullptr);

    // What START prints with, and what PRINTER runs.
    std::function<std::unique_ptr<ports::Printing>()> makePrinting;
    std::function<void()> printerSetup;

    // The outcome of the last START.
    ReportOutcome outcome() const { return outcome_; }
    bool running() const;

    void START();
    void CANCEL();

private:
    void refresh();

    CodeReportSession& session_;
    ui::PictureLineEdit* report_;
    ui::PictureLineEdit* from_;
    ui::PictureLineEdit* to_;
    QLabel* name_;
    ReportRunBar* bar_;
    ReportOutcome outcome_ = ReportOutcome::Blank;
};

}  // namespace reports
