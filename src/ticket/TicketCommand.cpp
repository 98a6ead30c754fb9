#include "ticket/TicketCommand.h"

#include <cctype>

#include "core/ExitCodes.h"
#include "core/Login.h"
#include "ports/Paths.h"
#include "store/ExactOrdinal.h"
#include "store/TableHelpers.h"
#include "ticket/Proprn.h"
#include "weighing/RecordDisplay.h"
#include "weighing/ScreenValues.h"
#include "weighing/WeighingTables.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace ticket {

using xbase::Value;

namespace {

// "123" -> "0000000123": a number of fewer than 10 digits as the system writes it.
std::string ticketNumber(std::string_view given) {
    std::string t(xbase::trimBlanks(given));
    bool digits = !t.empty();
    for (char c : t) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits && t.size() < 10) t = std::string(10 - t.size(), '0') + t;
    return t;
}

// Positions WDATA on the transaction: among the records with that in-ticket number, the
// newest one not marked deleted, else the newest. (Numbers kept per truck type may
// repeat.)
bool findTransaction(store::Table& w, const std::string& ticket) {
    std::string key = ticket;
    key.resize(10, ' ');
    int order = w.order();
    w.setOrder(0);
    std::uint32_t live = 0, any = 0;
    int field = w.fieldIndex("TICKET1");
    for (w.goTop(); !w.eof(); w.skip()) {
        if (w.raw(field) != key) continue;
        any = w.recno();
        if (!w.deleted()) live = w.recno();
    }
    w.setOrder(order);
    std::uint32_t rec = live ? live : any;
    if (!rec) return false;
    w.goTo(rec);
    return true;
}

}  // namespace

void showTransaction(core::Context& cx) {
    store::SelectionGuard keep(cx.areas());
    // The screen's values exist, as while the weighing screen is open.
    weighing::createScreenValues(cx.rt());
    store::Table& w = *cx.areas().tableOf("WDATA");
    weighing::Formulas formulas(cx.rt());
    weighing::Conditions conditions(cx, formulas);
    weighing::RecordShowing how;
    how.ordinal = w.eof() ? 0 : store::ordinalInOrder(w, weighing::kBrowseOrder);
    weighing::showRecord(cx, conditions, how);
}

int printTicketCommand(core::Context& cx, ports::Printing& printing, const TicketCommand& command) {
    TS_PROCEDURE(cx.procedures(), "TICKETPDF");
    struct CloseAll {
        core::Context& cx;
        ~CloseAll() { cx.areas().closeAll(); }
    } closeAll{cx};

    // Only a logged-in user prints, with that user's rights.
    if (xbase::trimBlanks(cx.text("CUSER")).empty()) {
        cx.ui.message(kTicketTitle, core::kIncorrectLogin, ports::MsgKind::Info);
        return core::kExitFailed;
    }
    if (!weighing::openWeighingTables(cx)) return core::kExitFailed;
    cx.areas().select("WData");
    store::Table& w = cx.areas().current();
    if (!findTransaction(w, ticketNumber(command.ticket))) {
        cx.ui.message(kTicketTitle, kTicketNotFound, ports::MsgKind::Info);
        return core::kExitFailed;
    }
    showTransaction(cx);
    TicketOptions options;
    options.copy = CopyKind::Pdf;
    TicketOutcome r =
        PROPRN(cx, printing, command.xFormat ? weighing::TicketFormat::X : weighing::TicketFormat::First, options);
    return r == TicketOutcome::Printed ? core::kExitDone : core::kExitFailed;
}

}  // namespace ticket
