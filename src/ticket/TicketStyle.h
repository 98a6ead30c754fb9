#pragma once
// The fonts and pens of a ticket, made from the font settings as they stand: ticket
// fonts 1 to 3 are font slots 4 to 6 (CFONT4..6 with CWIDTH4..6 and CHEIGHT4..6, used as
// stored: device units, unscaled), pens 1 to 3 are solid black pens CPEN1..3 units wide
// (how the settings are read: ui/PrintStyle.h).
#include "ui/PrintStyle.h"

namespace xbase {
class Runtime;
}

namespace ticket {

using TicketStyle = ui::PrintStyle;

TicketStyle ticketStyle(const xbase::Runtime& rt);

}  // namespace ticket
