#pragma once
// Printing a weighing ticket (PROPRN): the transaction on which the weighing table stands
// is printed with its ticket script (Scripts: ScriptFile.h, the script language:
// ScriptPlayer.h) on the printer "TICKET" ("TICKETX" for the second format), straight or
// through the print preview as "Printer" of [Misc] (CPRINTER) says. The first copy of a
// weigh-in ticket and of a final ticket needs no right; every further copy needs right 11
// (TICKET RE-PRINT), is counted in PRINT1 / PRINT2 (up to 99) and leaves an audit record.
#include <string_view>

#include "core/Context.h"
#include "ports/Printing.h"
#include "weighing/WeighingPorts.h"

namespace ticket {

inline constexpr std::string_view kTicketTitle = "  TICKET PRINTING";
inline constexpr std::string_view kDeletedRecord = "DELETED RECORD !";
inline constexpr std::string_view kFormatNotFound = "TICKET FORMAT NOT FOUND !";
inline constexpr std::string_view kPrintFileBusy = "TICKET PRINT FILE BUSY !";
inline constexpr std::string_view kJobName = "TICKET PRINTING";

enum class TicketOutcome {
    Printed,      // the page went to the printer, the preview or the file
    NoAuthority,  // a further copy without right 11
    Deleted,      // the transaction is marked deleted
    NoFormat,     // no script file
    Busy,         // the script work table could not be had
    NoPrinter,    // the operator cancelled the printer choice: nothing printed, nothing counted
    NotPrinted,   // the printer or the file refused the job: nothing counted
    Previewed,    // the preview was closed without printing: nothing counted
};

// A paper copy is counted in PRINT1 / PRINT2 and audited from the second on ("IN TICKET
// RE-PRINT", "OUT TICKET RE-PRINT"). A PDF copy (the command line's) is not a paper copy:
// it counts nothing, and every one is audited ("PDF COPY", old value the paper copies so
// far, new value the ticket's number). Both need right 11 once a paper copy exists.
enum class CopyKind { Paper, Pdf };

struct TicketOptions {
    CopyKind copy = CopyKind::Paper;
};

// PROPRN(screen, format): the first format (left click) or the "X" format (right
// click). Called with the weighing table (alias WDATA) selected and
// positioned on the transaction; on return WDATA is the selected table again. The
// figures NET .. GTOTAL are read from the working variables as the caller published
// them. A script expression that fails raises its xbase::Error after the job has been
// abandoned and the work table closed: nothing is printed or counted then. The error's
// place names the script file and the line ("ticket2.txt line 5").
TicketOutcome PROPRN(core::Context& cx, ports::Printing& printing, weighing::TicketFormat format,
                     const TicketOptions& options = {});

}  // namespace ticket
