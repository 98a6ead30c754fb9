#pragma once
// Printers chosen by name, and the printer choices of a run. A job asks for a printer
// by a word ("TICKET", "REPORT"): the first installed printer whose name equals it
// (ignoring case), else the first whose name contains it; when none does, the operator
// is asked with the printer dialog. The printer setup (PRNSET) chooses the run's
// default printer and its paper, which the jobs on that printer then start from.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace ui {

// The index in `names` of the printer for `wanted`, or -1.
int findPrinter(const QStringList& names, const QString& wanted);

// What the printer setup chose for the rest of the run.
struct PrinterChoices {
    QString printer;                    // the printer chosen ("" for a file)
    std::optional<QPageLayout> layout;  // the paper and orientation chosen for it

    // Puts the chosen paper into a printer about to start a job, when it is the printer
    // that was set up.
    void applyTo(QPrinter& p) const;
};

}  // namespace ui
