#include "ticket/TicketCommand.h"

#include <cctype>

#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "ticket/Proprn.h"
#include "store/IndexOrdinal.h"
#include "weighing/Calculation.h"
#include "weighing/Conditions.h"
#include "weighing/ScreenValues.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace ticket {

using xbase::Value;

namespace {

const char* const kWdata2Key = "dtos(wdata->dayin)+wdata->tmin+wdata->ticket1";

std::string textField(store::Table& t, std::string_view name) {
    return t.get(name).textOrEmpty();
}

// The tables of the weighing screen, in its order, each with its "code" index; WData last
// with both of its indexes (order 2 current). False when one cannot be opened (OPEN has
// told the operator).
bool openTables(core::Context& cx) {
    store::HelperContext hc = cx.helpers();
    const std::string d1 = cx.text("CDRV1"), d2 = cx.text("CDRV2");
    if (!store::OPEN(hc, d2, "Audit", "dtos(date)+time", false, "Audit", "Audit")) return false;
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        if (!store::OPEN(hc, d1, name, "code", false, name, name)) return false;
    if (!store::OPEN(hc, d2, "WData", "stat+truck", false, "WData", "WData")) return false;
    store::Table& w = cx.areas().current();
    const std::string wdata2 = d2 + "wdata2";
    if (ports::pathExists(wdata2 + ".ntx")) w.addIndex(ports::resolvePath(wdata2 + ".ntx"), cx.areas().keyCompiler);
    else w.createIndex(ports::resolvePath(wdata2 + ".ntx"), kWdata2Key, cx.areas().keyCompiler);
    w.setOrder(2);
    return true;
}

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

void seekCode(core::Context& cx, const char* alias, const Value& code) {
    if (!cx.areas().select(alias)) return;
    cx.areas().current().seek(code);
}

}  // namespace

void showTransaction(core::Context& cx) {
    store::WorkAreas& areas = cx.areas();
    const int wArea = areas.selected();
    store::Table& w = areas.current();
    xbase::Runtime& rt = cx.rt();

    // The screen's values exist, empty, as while the weighing screen is open.
    weighing::createScreenValues(rt);
    // 1. The user table and the code tables on the record's codes.
    seekCode(cx, "Userlist", w.get("STAFF"));
    seekCode(cx, "Company", w.get("COMPANY"));
    seekCode(cx, "Product", w.get("PRODUCT"));
    seekCode(cx, "Cartype", w.get("CARTYPE"));
    seekCode(cx, "Subcon", w.get("SUBCON"));
    seekCode(cx, "TruckDT", w.get("TRUCK"));
    areas.select(wArea);

    // 2. The figures start at 0.
    Value zero = Value::integer(0);
    weighing::Figures f{zero, zero, zero, zero, zero, zero, zero};

    // 4. The record into the screen values.
    auto name = [&](const char* alias) {
        store::Table* t = areas.table(areas.areaOf(alias));
        return t && !t->eof() ? t->get("NAME") : Value::text("");
    };
    const char* fields[] = {"TRUCK",   "CARTYPE", "FACTOR",  "COMPANY", "VATCASE",
                            "PRODUCT", "SUBCON",  "REMARK1", "REMARK2", "REMARK3"};
    for (int i = 0; i < 10; ++i) rt.set("CSAY" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1), w.get(fields[i]));
    rt.set("CSAY11", name("Cartype"));
    rt.set("CSAY12", name("Company"));
    rt.set("CSAY13", name("Product"));
    rt.set("CSAY14", name("Subcon"));
    // The record's place in the browse order and the number of records.
    std::uint64_t ordinal = w.eof() ? 0 : store::ordinalInOrder(w, 2);
    rt.set("CSAY15", Value::text(std::to_string(ordinal) + "/" + std::to_string(w.recCount())));
    // 3. The captions of the record's pricing factor.
    weighing::Conditions::captions(cx, textField(w, "FACTOR"));
    rt.set("CSAY16", w.get("PRICE"));
    rt.set("CSAY17", w.get("RATE"));
    rt.set("CSAY18", w.get("VAT_R"));
    rt.set("CSAY19", w.get("TICKET1"));
    rt.set("CSAY20", w.get("DAYIN"));
    rt.set("CSAY21", w.get("TMIN"));
    rt.set("CSAY22", w.get("W1"));

    // 5. A completed record shows its out-fields and its figures.
    if (textField(w, "STAT") == "2") {
        rt.set("CSAY23", w.get("TICKET2"));
        rt.set("CSAY24", w.get("DAYOUT"));
        rt.set("CSAY25", w.get("TMOUT"));
        rt.set("CSAY26", w.get("W2"));
        rt.set("CSAY28", w.get("ADJ_W1"));
        rt.set("CSAY30", w.get("ADJ_W2"));
        rt.set("CSAY33", w.get("ADJ_M"));
        weighing::CalcInput in;
        in.w1 = w.get("W1");
        in.w2 = w.get("W2");
        in.netCounts = true;
        in.adjW1 = w.get("ADJ_W1");
        in.rate = w.get("RATE");
        in.adjW2 = w.get("ADJ_W2");
        in.factor = textField(w, "FACTOR");
        in.price = w.get("PRICE");
        in.vatCase = textField(w, "VATCASE");
        in.vatRate = w.get("VAT_R");
        in.adjM = w.get("ADJ_M");
        auto decimals = [&](const char* var, int def) {
            std::string t = cx.variableText(var);
            return t.empty() ? def : static_cast<int>(xbase::textToNumber(t));
        };
        in.unitDec = decimals("CUNITDEC", 3);
        in.amtDec = decimals("CAMTDEC", 2);
        in.amVatDec = decimals("CAMVATDEC", 2);
        f = weighing::deriveFigures(rt, in);
    } else {
        rt.set("CSAY23", Value::text(std::string(10, ' ')));
        rt.set("CSAY24", Value::date(0));
        rt.set("CSAY25", Value::text(std::string(5, ' ')));
        for (int i : {26, 28, 30, 33}) rt.set("CSAY" + std::to_string(i), zero);
    }
    weighing::publishFigures(rt, f);
    rt.set("CSAY27", f.net);
    rt.set("CSAY29", f.unit);
    rt.set("CSAY31", f.qty);
    rt.set("CSAY32", f.amount);
    rt.set("CSAY34", f.total);
    rt.set("CSAY35", f.amvat);
    rt.set("CSAY36", f.gtotal);
    rt.set("CSCALEIN", w.get("SCALEIN"));
    rt.set("CSCALEOUT", w.get("SCALEOUT"));
    // 7. The status caption and the user variables of [Condition].
    const std::string stat = textField(w, "STAT");
    cx.setText("CSSAY3", w.deleted() ? "DELETED" : stat == "1" ? "IN PROCESS" : stat == "2" ? "COMPLETED" : "SAVED");
    areas.select(wArea);
    weighing::Formulas formulas(rt);
    weighing::Conditions(cx, formulas).VARDEFINE();
    areas.select(wArea);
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
    if (!openTables(cx)) return 1;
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
    TicketOutcome r = PROPRN(cx, printing, command.xFormat ? 2 : 1, options);
    return r == TicketOutcome::Printed ? 0 : 1;
}

}  // namespace ticket
