/*
 * Each click builds a TicketPrinting over the Qt port and runs PROPRN with default options, so a
 * paper copy.
 */
#include "ticket/ScreenTicketPrinter.h"

#include "ticket/Proprn.h"
#include "ticket/TicketPrinting.h"

namespace ticket {

void ScreenTicketPrinter::print(weighing::TicketFormat format) {
    TicketPrinting printing(printing_);
    PROPRN(cx_, printing, format);
}

}  // namespace ticket
