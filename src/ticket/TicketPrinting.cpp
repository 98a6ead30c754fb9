/*
 * Wraps a QtPrinting and changes only how a job begins; end, abandon and delivered pass straight
 * through. A request naming an installed printer goes through unchanged. Otherwise it becomes a
 * preview on the default printer, else the first installed one.
 */
#include "ticket/TicketPrinting.h"

#include <QPrinterInfo>
#include <utility>

#include "ui/PrinterChoice.h"
#include "ui/Text.h"

namespace ticket {

ports::PrintRequest TicketPrinting::resolve(const ports::PrintRequest& request, const QStringList& installed,
                                            const QString& defaultPrinter) {
    ports::PrintRequest r = request;
    if (ui::findPrinter(installed, ui::qtext(r.printer)) >= 0) return r;
    r.preview = true;
    // For installed {A, B} with default "C", the fallback is A; with nothing installed it is
    // empty.
    const QString fallback = installed.contains(defaultPrinter) ? defaultPrinter
                             : installed.isEmpty()              ? QString()
                                                                : installed.first();
    r.printer = ui::cp874(fallback);
    return r;
}

ports::Canvas* TicketPrinting::begin(const ports::PrintRequest& request) {
    const QStringList installed = printing_.printerNames();
    const ports::PrintRequest r = resolve(request, installed, QPrinterInfo::defaultPrinterName());
    if (!r.printer.empty()) return printing_.begin(r);
    // No printer at all: the preview on Qt's own output, without the dialog.
    auto choose = std::exchange(printing_.choosePrinter, [](QPrinter&) { return true; });
    ports::Canvas* canvas = printing_.begin(r);
    printing_.choosePrinter = std::move(choose);
    return canvas;
}

}  // namespace ticket
