#pragma once
// Printing a ticket without the screens, for e-mail and archiving
// (`truckscale [INI] --ticket TICKET1 --pdf OUT.pdf [--x] --user CODE`): the site's tables
// are opened as the weighing screen opens them, the transaction with that in-ticket number
// is shown as the screen shows a record (its code tables positioned, the screen values and
// the figures set), and PROPRN prints it as the logged-in user, with that user's rights,
// as a PDF copy: no paper copy counted, an audit record for every copy.
#include <string>

#include "core/Context.h"
#include "ports/Printing.h"

namespace ticket {

inline constexpr const char* kTicketNotFound = "FIND NOT FOUND !";

struct TicketCommand {
    std::string ticket;    // the in-ticket number; fewer than 10 digits are padded with zeros
    bool xFormat = false;  // the "X" format
};

// The configuration must have been read into `cx` and a user logged in (USERCHK: CUSER,
// CSTAFF, CTRUSTEE); without one nothing is printed. Messages go to cx.ui. Returns the
// command line's exit code (core/ExitCodes.h): done when the ticket was printed, failed
// otherwise. All tables are closed on return.
int printTicketCommand(core::Context& cx, ports::Printing& printing, const TicketCommand& command);

// The weighing screen's showing of the current WDATA record (PRODISP), apart from its
// widgets and without the screen's side effects (no output reset, no sound): the screen
// values created, the user table and the code tables positioned on the record's codes,
// CSAY01..CSAY36, the captions CSSAY1..CSSAY3 and CVAR1..CVAR5 set, the figures
// NET..GTOTAL derived for a completed record (0 otherwise).
void showTransaction(core::Context& cx);

}  // namespace ticket
