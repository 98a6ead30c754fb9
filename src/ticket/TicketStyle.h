#pragma once
// The fonts and pens of a ticket, made from the font settings as they stand: ticket
// fonts 1 to 3 are font slots 4 to 6 (CFONT4..6 with CWIDTH4..6 and CHEIGHT4..6, used as
// stored: device units, unscaled), pens 1 to 3 are solid black pens CPEN1..3 units wide.
#include <array>

#include "ports/Canvas.h"

namespace xbase {
class Runtime;
}

namespace ticket {

struct TicketStyle {
    std::array<ports::Font, 3> fonts;
    std::array<ports::Pen, 3> pens;
};

TicketStyle ticketStyle(const xbase::Runtime& rt);

// Font slot n (1..6) as configured: CFONTn, numeric CWIDTHn and CHEIGHTn.
ports::Font fontSlot(const xbase::Runtime& rt, int slot);

}  // namespace ticket
