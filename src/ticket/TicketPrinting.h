#pragma once
// The ticket's print jobs on the screen: a ticket asks for the printer named TICKET (or
// TICKETX); where no such queue is installed it goes to the print preview on the default
// printer instead of opening the printer dialog at every ticket. From the preview the
// clerk prints it (Ctrl+P, Enter), on that printer or anywhere else; closed unprinted, the
// ticket is not counted as a copy. A site that has its TICKET queue is not affected.
#include "ports/Printing.h"
#include "ui/QtPrinting.h"

namespace ticket {

class TicketPrinting final : public ports::Printing {
public:
    explicit TicketPrinting(ui::QtPrinting& printing) : printing_(printing) {}
    ports::Canvas* begin(const ports::PrintRequest& request) override;
    bool end() override { return printing_.end(); }
    void abandon() override { printing_.abandon(); }
    bool delivered() const override { return printing_.delivered(); }

    // The request as it goes to the printers: the preview, on the default (or first)
    // printer, when none is named as the request wants. `defaultPrinter` may be "".
    static ports::PrintRequest resolve(const ports::PrintRequest& request, const QStringList& installed,
                                       const QString& defaultPrinter);

private:
    ui::QtPrinting& printing_;
};

}  // namespace ticket
