#pragma once
// PROCESS: the weighing screen, run as a modal dialog over `parent` until it is closed,
// with the program's weight reading, pick lists and search list.
#include "core/Context.h"
#include "weighing/WeighingPorts.h"

class QWidget;

namespace weighing {

// `tickets` prints the ticket of the shown record (none: the print button says the
// function is not installed).
void PROCESS(core::Context& cx, QWidget* parent, TicketPrinter* tickets = nullptr);

}  // namespace weighing
