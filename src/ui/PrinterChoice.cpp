#include "ui/PrinterChoice.h"

#include <QPrinter>

namespace ui {

int findPrinter(const QStringList& names, const QString& wanted) {
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) return i;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains(wanted, Qt::CaseInsensitive)) return i;
    return -1;
}

void PrinterChoices::applyTo(QPrinter& p) const {
    // Only the printer that was set up takes its paper ("" is a file, not a printer).
    if (!layout || p.printerName().compare(printer, Qt::CaseInsensitive) != 0) return;
    p.setPageLayout(*layout);
}

}  // namespace ui
