/*
 * Shows a Qt print dialog seeded from the run's stored choices and writes the chosen printer and
 * page layout back only when it is accepted.
 */
#include "ticket/QtPrinterSetup.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "ui/Text.h"

namespace ticket {

bool QtPrinterSetup::setup(const std::string& jobName) {
    QPrinter p(QPrinter::HighResolution);  // the default printer
    // An empty stored name leaves the default printer in place.
    if (!choices_.printer.isEmpty()) p.setPrinterName(choices_.printer);
    if (choices_.layout) p.setPageLayout(*choices_.layout);
    p.setDocName(ui::qtext(jobName));
    QPrintDialog d(&p, parent_);
    d.setWindowTitle(QStringLiteral("PRINTER SETTING"));
    // A setup prints nothing: its confirming button says so.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text().remove('&') == QLatin1String("Print")) b->setText(QStringLiteral("OK"));
    // On cancel the stored choices stay untouched and the caller gets false.
    if (d.exec() != QDialog::Accepted) return false;
    choices_.printer = p.printerName();
    choices_.layout = p.pageLayout();
    return true;
}

}  // namespace ticket
