#pragma once
// The foot of the report dialogs: a progress bar and the buttons PRINTER, START and
// CANCEL. While a report runs the bar follows it, the screen keeps working (so CANCEL
// can be pressed), and CANCEL stops the run instead of closing the dialog.
#include <QWidget>
#include <functional>

#include "reports/ReportRun.h"

class QProgressBar;
class QPushButton;

namespace reports {

class ReportRunBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportRunBar(QWidget* parent = nullptr);

    QPushButton* printer() const { return printer_; }
    QPushButton* start() const { return start_; }
    QPushButton* cancel() const { return cancel_; }
    bool running() const { return running_; }

    using Progress = std::function<bool(const ReportProgress&)>;
    // Runs `report` with a progress callback for its options: a report of two passes
    // (a columnar one reads the weighing table, then prints what it kept) fills the first
    // half of the bar reading and the second printing; one that prints as it reads fills
    // the bar once. PRINTER and START are disabled while it runs.
    ReportOutcome run(bool twoPasses, const std::function<ReportOutcome(const Progress&)>& report);
    // CANCEL: true when it stopped a run (the dialog stays until the run returns), false
    // when none runs (the dialog closes).
    bool stop();

private:
    QProgressBar* progress_;
    QPushButton *printer_, *start_, *cancel_;
    bool running_ = false;
    bool cancelled_ = false;
};

}  // namespace reports
