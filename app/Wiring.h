#pragma once
// The one place that knows every subsystem's screens: each command of the main window is
// given the screen it runs. A new subsystem plugs in here.
#include <QWidget>

#include "core/Context.h"
#include "scale/LiveWeightFeed.h"
#include "shell/MainSession.h"
#include "ticket/ScreenTicketPrinter.h"
#include "ui/PrinterChoice.h"

namespace app {

// What the installed screens keep for the whole run.
struct ScreenState {
    explicit ScreenState(core::Context& cx, QWidget* window) : ticketPrinter(cx, &printerChoices, window) {}
    ui::PrinterChoices printerChoices;          // PRNSET's choice, for the run's print jobs
    ticket::ScreenTicketPrinter ticketPrinter;  // the weighing screen's ticket picture
    scale::LiveWeightFeed* live = nullptr;      // the live weight, shown on the weighing screen
};

void installScreens(shell::MainSession& session, QWidget* window, ScreenState& state);

}  // namespace app
