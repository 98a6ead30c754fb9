#include "ticket/TicketCommand.h"

#include <cctype>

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

// CUSER, CSTAFF and CTRUSTEE of the user `code` (blank-padded to 6), or of the first
// user of the table when `code` is empty. False when there is no such user.
bool logIn(core::Context& cx, const std::string& code) {
    cx.areas().select("Userlist");
    store::Table& u = cx.areas().current();
    bool found = false;
    if (code.empty()) {
        int order = u.order();
        u.setOrder(0);
        for (u.goTop(); !u.eof(); u.skip())
            if (!u.deleted()) {
                found = true;
                break;
            }
        if (found) {
            std::uint32_t rec = u.recno();
            u.setOrder(order);
            u.goTo(rec);
        } else {
            u.setOrder(order);
        }
    } else {
        std::string c = xbase::upperAscii(code.substr(0, 6));
        c.resize(6, ' ');
        found = u.seek(Value::text(c)) && !u.eof();
    }
    if (!found) return false;
    cx.rt().set("CUSER", u.get("CODE"));
    cx.rt().set("CSTAFF", u.get("NAME"));
    cx.rt().set("CTRUSTEE", u.get("TRUSTEE"));
    return true;
}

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

    // The command only reads the shared tables (it counts no copy): closing them needs
    // no flush to disk.
    const bool hard = cx.areas().hardCommit;
    cx.areas().hardCommit = false;
    struct Restore {
        core::Context& cx;
        bool hard;
        ~Restore() { cx.areas().hardCommit = hard; }
    } restore{cx, hard};
    if (!weighing::openWeighingTables(cx)) return 1;
    if (!logIn(cx, command.user)) {
        cx.ui.message(kTicketTitle, kUserNotFound, ports::MsgKind::Info);
        return 1;
    }
    cx.areas().select("WData");
    store::Table& w = cx.areas().current();
    if (!findTransaction(w, ticketNumber(command.ticket))) {
        cx.ui.message(kTicketTitle, kTicketNotFound, ports::MsgKind::Info);
        return 1;
    }
    showTransaction(cx);
    TicketOptions options;
    options.countCopy = false;
    TicketOutcome r =
        PROPRN(cx, printing, command.xFormat ? weighing::TicketFormat::X : weighing::TicketFormat::First, options);
    return r == TicketOutcome::Printed ? 0 : 1;
}

}  // namespace ticket
