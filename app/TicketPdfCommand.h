#pragma once
// `truckscale [INI] --ticket TICKET1 --pdf OUT.pdf [--x] --user CODE`: prints the ticket
// of the transaction with that in-ticket number to a PDF file (the first format, or the
// "X" format with --x) as that user, counting no copy, and returns the command line's
// exit code (core/ExitCodes.h): 1 with the system's message on stderr for no such ticket
// or user, no script, a refusal, an error in the script, a file that cannot be written.
// Needs a QGuiApplication (it may be offscreen).
#include "app/CommandLine.h"

namespace app {

int ticketPdfCommand(const CommandLine& line);

}  // namespace app
