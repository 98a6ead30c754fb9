/*
 * Ticket fonts and pens are the print style taken from slot 4.
 */
#include "ticket/TicketStyle.h"

namespace ticket {

TicketStyle ticketStyle(const xbase::Runtime& rt) { return ui::printStyle(rt, 4); }

}  // namespace ticket
