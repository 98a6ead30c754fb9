#pragma once
// PROCESS: the weighing screen, run as a modal dialog over `parent` until it is closed,
// with the program's weight reading, pick lists and search list.
#include "core/Context.h"
#include "weighing/WeighingPorts.h"

class QWidget;
namespace scale {
class LiveWeightFeed;
}

namespace weighing {

// `tickets` prints the ticket of the shown record (none: the print button says the
// function is not installed). `live`, when given, is shown on the screen and steps aside
// while a weight is read.
void PROCESS(core::Context& cx, QWidget* parent, TicketPrinter* tickets = nullptr,
             scale::LiveWeightFeed* live = nullptr);

}  // namespace weighing
