// The weighing entry up to the save: starting it, the truck-number check, the defaults
// from the truck, the checks of the fields being left, the weights and the tare, the
// picker of trucks in process and the preview of ticket numbers.
#include <cmath>

#include "codes/CodeTables.h"
#include "weighing/Digits.h"
#include "weighing/TicketNumbers.h"
#include "weighing/WeighingLists.h"
#include "weighing/WeighingSession.h"
#include "weighing/WeighingTables.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

namespace {

// The code fields: their table number in the pick list, alias and name value.
struct CodeField {
    Field field;
    // The number the code pick list is opened with for this field.
    int tableNo;
    const char* alias;
    // The variable that receives the code record's NAME once a code is found.
    const char* nameVar;
};
// The order matters: CARINCHK pairs REMARKS items 1 to 4 with these entries by index.
constexpr CodeField kCodeFields[] = {
    {Field::Type, codes::kCartypeTable, "Cartype", kTypeName},
    {Field::Company, codes::kCompanyTable, "Company", kCompanyName},
    {Field::Product, codes::kProductTable, "Product", kProductName},
    {Field::Subcon, codes::kFifthTable, "Subcon", kSubconName},
};

// Gives null for a field without a code table; codeCheck is reached only for the four code fields
// listed here.
const CodeField* codeFieldOf(Field f) {
    for (const auto& c : kCodeFields)
        if (c.field == f) return &c;
    return nullptr;
}

}  // namespace

// --- starting ---

void WeighingSession::PROADD(Step step) {
    TS_PROCEDURE(cx_.procedures(), "PROADD");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    sendOutput(scale::OutputEvent::EntryStarted);
    cx_.setText("CSSAY3", "SAVE");
    enableBrowseButtons(false);
    setButton(Button::Calc, true);
    setNpos(wdata().recno());
    setStep(step);
    // The truck number starts as 20 blanks, its full width, and is the only field opened until
    // PTRKCHK accepts a number.
    setField(Field::Truck, Value::text(std::string(20, ' ')));
    openField(Field::Truck);
    focus_ = FocusTarget{FocusTarget::Field, Field::Truck};
    setButton(Button::Cancel, true);
    // Only a weigh-out offers the picker of trucks in process.
    if (step == Step::WeighOut) setButton(Button::InProcess, true);
}

// --- the truck number ---

void WeighingSession::goEmptyRecord() {
    store::Table& w = wdata();
    // One past the last record is the empty end-of-file record, where a new weighing starts.
    w.goTo(w.recCount() + 1);
    ordinal_ = 0;
}

void WeighingSession::newTruckValues() {
    xbase::Runtime& rt = cx_.rt();
    ports::LocalTime now = cx_.clock.now();
    // A new weighing starts with a blank factor, the site's tax case and tax rate, no ticket
    // number yet, the current date and time, zero weight and price, and rate 1.
    setField(Field::Factor, Value::text(" "));
    setField(Field::VatCase, Value::text(xbase::padTo(cx_.text("CVATCASE"), 1)));
    setField(Field::InNumber, Value::text(kNoTicket));
    setField(Field::InDate, Value::date(now.jdn));
    setField(Field::InTime, Value::text(xbase::clockTime(now.secondsOfDay)));
    setField(Field::W1, Value::integer(0));
    setField(Field::Price, Value::integer(0));
    setField(Field::Rate, Value::integer(1));
    setField(Field::VatRate, xbase::valOfText(cx_.variableText("CTAXRATE")));
    (void)rt;
}

void WeighingSession::outValues() {
    ports::LocalTime now = cx_.clock.now();
    setField(Field::OutNumber, Value::text(kNoTicket));
    setField(Field::OutDate, Value::date(now.jdn));
    setField(Field::OutTime, Value::text(xbase::clockTime(now.secondsOfDay)));
    // The out weight and all three adjustments start at zero.
    for (Field f : {Field::W2, Field::AdjW1, Field::AdjW2, Field::AdjM}) setField(f, Value::integer(0));
}

void WeighingSession::openStepFields() {
    const std::string out = cx_.text("CCONDOUT"), valid = cx_.text("CCONDV");
    int d = 1;
    for (Field f : {Field::Type, Field::Company, Field::Product, Field::Subcon})
        if (hasDigit(out, d++) || step_ != Step::WeighOut) openField(f);
    // Remarks open by CCONDV digits 1 to 3, the price by 7 and the tax rate by 9.
    if (hasDigit(valid, 1)) openField(Field::Remark1);
    if (hasDigit(valid, 2)) openField(Field::Remark2);
    if (hasDigit(valid, 3)) openField(Field::Remark3);
    if (hasDigit(valid, 7)) openField(Field::Price);
    if (hasDigit(valid, 9)) openField(Field::VatRate);
}

bool WeighingSession::PTRKCHK() {
    TS_PROCEDURE(cx_.procedures(), "PTRKCHK");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    xbase::Runtime& rt = cx_.rt();
    // Padded to 20, the width the TruckDT seek and the status key are given.
    const std::string typed = xbase::padTo(rt.get("CSAY01").textOrEmpty(), 20);
    // Nothing typed: the focus stays.
    if (xbase::trimBlanks(typed).empty()) return false;
    setField(Field::Truck, Value::text(typed));
    store::Table* trucks = cx_.areas().tableOf("TruckDT");
    // Each call seeks TruckDT again and leaves that table on the typed truck, or at end of file
    // when the truck is unknown.
    auto truckKnown = [&] { return trucks && trucks->seek(Value::text(typed)) && !trucks->eof(); };
    bool known = truckKnown();
    // In an edit only the conditions run again; the other steps take up a record in process or
    // start a new one.
    if (step_ != Step::Edit) {
        // The number is taken.
        openField(Field::Truck, false);
        const bool tareByMethod = cx_.text("CMETHOD") == "2";
        if (step_ == Step::WeighIn || step_ == Step::WeighOut) {
            // Two-step: the truck's record in process, or a new weigh-in.
            store::Table& w = wdata();
            w.setOrder(kStatusOrder);
            // The status order is searched for "1" followed by the padded truck; a hit is taken as
            // this truck's record in process.
            bool found = w.seek(Value::text("1" + typed)) && !w.eof();
            if (found) {
                setNpos(w.recno());
                loaded_.take(w);
                ordinal_ = 0;
                w.setOrder(kBrowseOrder);
                PRODISP();
                // A record in process that is marked deleted is not weighed out: after the message
                // the entry goes to PROGETC.
                if (w.deleted()) {
                    cx_.ui.message(kTruckProcessTitle, "MARKED DELETE RECORD !", ports::MsgKind::Info);
                    PROGETC();
                    return true;
                }
                setField(Field::Truck, Value::text(typed));
                outValues();
                // A truck found in process makes the entry a weigh-out, whatever step it began as,
                // and draws the out ticket number (series 2).
                setStep(Step::WeighOut);
                cx_.setText("CSSAY3", "SAVE");
                const std::string valid = cx_.text("CCONDV");
                if (hasDigit(valid, 4)) openField(Field::AdjW1);
                if (hasDigit(valid, 5)) openField(Field::AdjW2);
                if (hasDigit(valid, 6)) openField(Field::AdjM);
                setButton(Button::ReadOut, true);
                // The tare buttons appear only with tare method "2" and a truck known to TruckDT.
                if (tareByMethod && known) setButton(Button::TareOut, true);
                CONSEC('R', 2);
            } else {
                // No record in process: the entry becomes a weigh-in on the empty record, draws
                // series 1 and takes the truck's defaults.
                w.setOrder(kBrowseOrder);
                goEmptyRecord();
                PRODISP();
                setStep(Step::WeighIn);
                cx_.setText("CSSAY3", "SAVE");
                setField(Field::Truck, Value::text(typed));
                newTruckValues();
                setButton(Button::ReadIn, true);
                if (tareByMethod && known) setButton(Button::TareIn, true);
                CONSEC('R', 1);
                CARINCHK();
            }
        } else if (step_ == Step::OneStep) {
            // One-step: not for a truck in process (it is weighed out), and a truck
            // without recorded tare needs the zero-tare switch.
            if (truckInProcess(typed, false)) {
                cx_.ui.message(kTruckProcessTitle, kInProcessOneStep, ports::MsgKind::Info);
                PROGETC();
                truckKnown();
                return true;
            }
            // Without a TruckDT record, a one-step entry is refused when CTRKTARE3 is "0".
            if (!known && cx_.text("CTRKTARE3") == "0") {
                cx_.ui.message(kTruckProcessTitle, "TRUCK HISTORY NOT FOUND !", ports::MsgKind::Info);
                PROGETC();
                truckKnown();
                return true;
            }
            goEmptyRecord();
            PRODISP();
            setField(Field::Truck, Value::text(typed));
            newTruckValues();
            outValues();
            // One step reads or takes tare for both weights, so all four weight buttons open and
            // both ticket series are drawn.
            for (Button b : {Button::ReadIn, Button::TareIn, Button::ReadOut, Button::TareOut}) setButton(b, true);
            CONSEC('R', 1);
            CARINCHK();
            const std::string valid = cx_.text("CCONDV");
            if (hasDigit(valid, 4)) openField(Field::AdjW1);
            if (hasDigit(valid, 5)) openField(Field::AdjW2);
            if (hasDigit(valid, 6)) openField(Field::AdjM);
            CONSEC('R', 2);
        }
        // The fields of the step.
        openStepFields();
        focus_ = FocusTarget{FocusTarget::Field, Field::Type};
        wdata().setOrder(kBrowseOrder);
    }
    // The number stays; the conditions see it.
    openField(Field::Truck, false);
    setButton(Button::InProcess, false);
    // At level 0 every condition formula that exists runs, all six of them.
    conditions_.PCOND(0);
    truckKnown();
    return true;
}

void WeighingSession::CARINCHK() {
    TS_PROCEDURE(cx_.procedures(), "CARINCHK");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    // Defaults from the truck apply only with CCARIN "1".
    if (cx_.text("CCARIN") != "1") return;
    xbase::Runtime& rt = cx_.rt();
    store::Table* trucks = cx_.areas().tableOf("TruckDT");
    const std::string truck = xbase::padTo(rt.get("CSAY01").textOrEmpty(), 20);
    if (!trucks || !trucks->seek(Value::text(truck)) || trucks->eof()) return;
    // REMARKS: default codes of type, company, product and the fifth table, comma-separated.
    std::string remarks = trucks->get("REMARKS").textOrEmpty();
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = remarks.find(',', start);
        // Splitting keeps empty items, so "A,,C" gives three items and the company is left alone.
        items.push_back(remarks.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (std::size_t i = 0; i < 4 && i < items.size(); ++i) {
        const CodeField& c = kCodeFields[i];
        // A code already on the screen is not overwritten.
        if (!xbase::trimBlanks(rt.get(variableOf(c.field)).textOrEmpty()).empty()) continue;
        // The item as it stands (upper case, not trimmed): a leading blank finds nothing.
        std::string item = xbase::upperAscii(items[i]);
        if (i + 1 == items.size()) {
            // the last item ends the field: its trailing blanks are the field's padding
            while (!item.empty() && item.back() == ' ') item.pop_back();
        }
        if (item.empty()) continue;
        store::Table* t = cx_.areas().tableOf(c.alias);
        // An item is sought padded to 10; an unknown or deleted code leaves the field empty.
        if (!t || !t->seek(Value::text(xbase::padTo(item, 10))) || t->eof() || t->deleted()) continue;
        rt.set(variableOf(c.field), t->get("CODE"));
        rt.set(c.nameVar, t->get("NAME"));
    }
    // The factor follows the truck type found, then price, rate and figures follow the factor.
    conditions_.CALFUNC();
    conditions_.SETFAC();
    conditions_.PCOND(0);
}

// --- the fields being left ---

bool WeighingSession::codeCheck(Field f) {
    const CodeField* c = codeFieldOf(f);
    xbase::Runtime& rt = cx_.rt();
    // The typed code is upper-cased and padded to 10 before the seek, so "ab" seeks "AB" and 8
    // blanks.
    const std::string typed = xbase::padTo(xbase::upperAscii(rt.get(variableOf(f)).textOrEmpty()), 10);
    store::Table* t = cx_.areas().tableOf(c->alias);
    if (!t) return false;
    bool ok = t->seek(Value::text(typed)) && !t->eof();
    // An unknown code opens the pick list on the typed text, and a picked code is sought again in
    // the table.
    if (!ok && ports_.codes) {
        store::SelectionGuard keep(cx_.areas());  // the pick list works in the code table
        std::optional<std::string> picked = ports_.codes->pick(c->tableNo, typed);
        t = cx_.areas().tableOf(c->alias);  // the list may have reopened it
        if (picked && t) ok = t->seek(Value::text(xbase::padTo(*picked, 10))) && !t->eof();
    }
    if (!ok) {
        // A failed check writes the normalised text back and returns false, which keeps the focus
        // on the field.
        rt.set(variableOf(f), Value::text(typed));
        return false;
    }
    // CODE and NAME come from the found record, so the field shows the stored spelling.
    rt.set(variableOf(f), t->get("CODE"));
    rt.set(c->nameVar, t->get("NAME"));
    return true;
}

bool WeighingSession::fieldExit(Field f) {
    TS_PROCEDURE(cx_.procedures(), "VALID");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    // While browsing, leaving a field checks nothing.
    if (step_ == Step::Browsing) return true;
    xbase::Runtime& rt = cx_.rt();
    switch (f) {
        case Field::Truck: {
            if (!PTRKCHK()) return false;
            return true;
        }
        case Field::Type:
            if (!codeCheck(f)) return false;
            conditions_.CALFUNC();
            // The step's number is passed as the series, so only steps 1 and 2 draw a ticket
            // number again; CONSEC accepts any other series without effect.
            CONSEC('R', static_cast<int>(step_));
            return conditions_.PCOND(0);
        case Field::Factor: {
            std::string v = rt.get("CSAY03").textOrEmpty();
            // Only a single digit from 0 to 4 is a valid factor.
            if (v.size() != 1 || v[0] < '0' || v[0] > '4') return false;
            conditions_.SETFAC();
            return conditions_.PCOND(0);
        }
        case Field::Company:
        case Field::Subcon:
            if (!codeCheck(f)) return false;
            return conditions_.PCOND(0);
        case Field::VatCase: {
            std::string v = rt.get("CSAY05").textOrEmpty();
            // The tax case must be exactly Y or N.
            if (v != "Y" && v != "N") return false;
            return conditions_.PCOND(0);
        }
        case Field::Product:
            if (!codeCheck(f)) return false;
            conditions_.SETFAC();
            return conditions_.PCOND(0);
        // Each field passes its level to PCOND, which runs again the conditions numbered above it,
        // and any remark condition CCONDV does not list.
        case Field::Remark1: return conditions_.PCOND(1);
        case Field::Remark2: return conditions_.PCOND(2);
        case Field::Remark3:
        case Field::Price:
        case Field::Rate:
        case Field::VatRate:
        case Field::W1:
        // Prices, rates and weights share level 3: the adjustment conditions 4 to 6 run, plus any
        // remark condition CCONDV does not list.
        case Field::W2: return conditions_.PCOND(3);
        case Field::AdjW1: return conditions_.PCOND(4);
        case Field::AdjW2: return conditions_.PCOND(5);
        case Field::AdjM: return conditions_.PCOND(6);
        default: return true;
    }
}

// --- ticket numbers ---

bool WeighingSession::CONSEC(char mode, int series) {
    TS_PROCEDURE(cx_.procedures(), "CONSEC");
    // Only series 1 (in) and 2 (out) are drawn; any other series is accepted without effect.
    if (series != 1 && series != 2) return true;
    DrawResult r = drawTickets(cx_, {series}, cx_.rt().get("CSAY02").textOrEmpty(), mode == 'A');
    // A busy counter is the only failure reported; any other status leaves the number field as it
    // was.
    if (r.status == DrawStatus::CounterBusy) return false;
    if (r.status == DrawStatus::Ok)
        setField(series == 1 ? Field::InNumber : Field::OutNumber, Value::text(r.numbers[0]));
    return true;
}

// --- trucks in process ---

bool WeighingSession::GTARE() {
    TS_PROCEDURE(cx_.procedures(), "GTARE");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    std::uint32_t back = w.recno();
    w.setOrder(kStatusOrder);
    // With no record of status "1" there is nothing to pick, and the table returns to where it
    // was.
    if (!w.seek(Value::text("1")) || w.eof()) {
        cx_.ui.message(kInProcessTitle, "OUT OF DATA !", ports::MsgKind::Info);
        w.goTo(back);
    } else {
        ui::RecordList list(cx_.areas(), wdataArea_, cx_.rt(), inProcessColumns());
        list.setScope(std::string(kInProcessScope));
        list.refresh();
        // Only a pick that leaves the table on a record copies its truck, padded to 20; either way
        // the table then returns to where it was.
        if (ports_.inProcess && ports_.inProcess->pick(list) && !w.eof())
            setField(Field::Truck, Value::text(xbase::padTo(w.get("TRUCK").textOrEmpty(), 20)));
        w.goTo(back);
    }
    w.setOrder(kBrowseOrder);
    setButton(Button::InProcess, false);
    focus_ = FocusTarget{FocusTarget::Field, Field::Truck};
    return true;
}

// --- weights ---

void WeighingSession::afterWeight(int row, std::int64_t weight, int scale) {
    xbase::Runtime& rt = cx_.rt();
    // Row 1 is the in weight and any other row the out weight; only the out weight runs the
    // level-3 conditions here.
    if (row == 1) {
        setField(Field::W1, Value::integer(weight));
        setButton(Button::ReadIn, false);
        setButton(Button::TareIn, false);
        rt.set("CSCALEIN", Value::integer(scale));
    } else {
        setField(Field::W2, Value::integer(weight));
        outWeightRead_ = true;
        setButton(Button::ReadOut, false);
        setButton(Button::TareOut, false);
        conditions_.PCOND(3);
        rt.set("CSCALEOUT", Value::integer(scale));
    }
}

void WeighingSession::READW(int row) {
    TS_PROCEDURE(cx_.procedures(), "READW");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    if (!ports_.weights) return;
    ReadResult r = ports_.weights->READW(row);
    // The scale number is stored even when no weight came.
    cx_.rt().set("CNOFSCALE", Value::integer(r.scaleNumber));
    // A failed reading leaves the fields and buttons as they were.
    if (!r.weight) return;
    afterWeight(row, *r.weight, r.scaleNumber);
    sounds_->NSOUND(static_cast<double>(*r.weight));
    setButton(Button::Save, true);
    focus_ = FocusTarget{FocusTarget::NetWeight, Field::W1};
    sendOutput(scale::OutputEvent::WeightTaken);
    if (step_ != Step::WeighIn) conditions_.PSETVAR();  // a reading only runs during an entry
}

bool WeighingSession::GETTARE(int row) {
    TS_PROCEDURE(cx_.procedures(), "GETTARE");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    xbase::Runtime& rt = cx_.rt();
    // A tare counts as scale 0, both in CNOFSCALE and in the row's scale variable.
    rt.set("CNOFSCALE", Value::integer(0));
    store::Table* trucks = cx_.areas().tableOf("TruckDT");
    const std::string truck = xbase::padTo(rt.get("CSAY01").textOrEmpty(), 20);
    bool found = trucks && trucks->seek(Value::text(truck)) && !trucks->eof();
    // Without a TruckDT record the tare is 0 only when CTRKTARE3 is "1"; otherwise a message is
    // shown and no weight is set.
    if (found || cx_.text("CTRKTARE3") == "1") {
        sounds_->TSOUND(13);
        Value tare = found ? trucks->get("WEIGHT") : Value::integer(0);
        // The stored weight is cut to a whole number toward zero, so 3500.7 gives 3500.
        afterWeight(row, static_cast<std::int64_t>(tare.num()), 0);
        setButton(Button::Save, true);
        focus_ = FocusTarget{FocusTarget::SaveButton, Field::W1};
    } else {
        cx_.ui.message(kHistoryTitle, "TRUCK HISTORY NOT FOUND !", ports::MsgKind::Info);
    }
    // The level-3 conditions run whether or not a tare was taken.
    conditions_.PCOND(3);
    return true;
}

}  // namespace weighing
