#include "ticket/ScreenTicketPrinter.h"

#include "ticket/Proprn.h"

namespace ticket {

void ScreenTicketPrinter::print(weighing::TicketFormat format) { PROPRN(cx_, printing_, format); }

}  // namespace ticket
