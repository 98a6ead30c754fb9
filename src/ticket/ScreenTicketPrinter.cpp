#include "ticket/ScreenTicketPrinter.h"

#include "ticket/Proprn.h"

namespace ticket {

void ScreenTicketPrinter::print(int variant) { PROPRN(cx_, printing_, variant == 2 ? 2 : 1); }

}  // namespace ticket
