// The save of an entry (PROGETU) with its checks in their order, the process check
// (COMPCHK), the coordination of the writes (TransactionWriter) and the response line,
// and the end of an entry (PROGETC, CANCEL).
#include "core/Rights.h"
#include "scale/ScaleComm.h"
#include "store/TableHelpers.h"
#include "weighing/Export.h"
#include "weighing/ResponseLine.h"
#include "weighing/TicketNumbers.h"
#include "weighing/TransactionWriter.h"
#include "weighing/WeighingSession.h"
#include "weighing/WeighingTables.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

// --- the process check ---

bool WeighingSession::COMPCHK(Step step) {
    TS_PROCEDURE(cx_.procedures(), "COMPCHK");
    if (cx_.text("CCOND12").find(static_cast<char>('0' + static_cast<int>(step))) == std::string::npos) return true;
    auto decide = [&](const Value& lockValue, const Value& message) {
        double lock = lockValue.isNumber() ? lockValue.num() : xbase::textToNumber(lockValue.textOrEmpty());
        std::string m = message.isText() ? message.str() : xbase::resultText(message);
        if (lock == 0) {
            cx_.ui.message(kConditionTitle, m, ports::MsgKind::Info);
            return true;
        }
        if (lock == 1) return cx_.ui.yesNo(kConditionTitle, m);
        cx_.ui.message(kConditionTitle, m, ports::MsgKind::Stop);
        return false;
    };
    bool result = true;
    if (step == Step::WeighIn) {
        if (formulas_.has("CCHKIN1") && formulas_.has("CCHKIN2") && formulas_.has("CCHKIN3")) {
            if (formulas_.evalAs("CCHKIN1", 'L').logical())
                result = decide(cx_.rt().get("CCHKIN3"), formulas_.eval("CCHKIN2"));
        }
    } else if (formulas_.has("CCOND7") && formulas_.has("CCOND8") && formulas_.has("CCOND9") &&
               formulas_.has("CCOND10")) {
        double v = formulas_.evalAs("CCOND7", 'N').num();
        double lo = formulas_.evalAs("CCOND8", 'N').num();
        double hi = formulas_.evalAs("CCOND9", 'N').num();
        Value m = formulas_.eval("CCOND10");
        if (v < lo || v > hi) result = decide(cx_.rt().get("CCOND11"), m);
    }
    return result;
}

// --- the save ---

bool WeighingSession::saveAbort() {
    sounds_->TSOUND(11);
    PROGETC();
    return false;
}

bool WeighingSession::PROGETU() {
    TS_PROCEDURE(cx_.procedures(), "PROGETU");
    if (step_ == Step::Browsing) return false;
    try {
        return save();
    } catch (...) {
        // No lock outlives a save that failed half-way; the error handler reports it.
        cx_.areas().unlockAll();
        throw;
    }
}

bool WeighingSession::refuseSave(const std::string& message) {
    cx_.areas().unlockAll();
    cx_.ui.message(kProcessTitle, message, ports::MsgKind::Stop);
    return saveAbort();
}

bool WeighingSession::refuseDraw(DrawStatus st) {
    cx_.areas().unlockAll();
    const char* why = st == DrawStatus::CounterBusy ? kCounterBusy
                      : st == DrawStatus::UsedUp    ? kCounterUsedUp
                                                    : kNoTypeCounter;
    cx_.ui.message(kProcessTitle, why, ports::MsgKind::Stop);
    return false;  // the entry stays open: the operator saves again or enters a type
}

std::optional<std::string> WeighingSession::changedElsewhere(store::Table& w, const std::vector<Field>& changed) {
    if (w.eof() || w.deleted()) return std::string(kDeletedMeanwhile);
    const std::string stat = w.get("STAT").textOrEmpty();
    if (stat != loaded_.stat()) return std::string(loaded_.stat() == "1" && stat == "2" ? kAlreadyOut : kStateChanged);
    if (std::optional<Field> f = loaded_.conflict(w, EntryForm(cx_.rt()), changed))
        return xbase::upperAscii(std::string(xbase::trimBlanks(auditLabelOf(cx_, *f)))) + kFieldChanged;
    return std::nullopt;
}

bool WeighingSession::save() {
    store::Table& w = wdata();
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    EntryForm form(cx_.rt());
    const Step step = step_;

    // Every code, except at a weigh-in.
    if (step != Step::WeighIn && !form.codesComplete()) {
        cx_.ui.message(kProcessTitle, kIncompleteEntry, ports::MsgKind::Info);
        return false;
    }
    // The weights; the user administrator may save a weighing the check refuses.
    const bool zeroTare = cx_.text("CTRKTARE3") == "1";
    bool valid = form.weightsValid(step, zeroTare, w.get("STAT").textOrEmpty() == "1");
    if (!valid) {
        cx_.ui.message(kProcessTitle, "WEIGHT ERROR !", ports::MsgKind::Info);
        if (core::hasRight(cx_.text("CTRUSTEE"), core::kRightUsers)) valid = true;
    }
    // The process check; a failed check ends the entry unsaved.
    if (!valid || !COMPCHK(step)) return saveAbort();

    // The ticket numbers and the record, written once. A new weighing keeps the counter
    // table from its check to its record; a taken-up or edited one is read again under its
    // lock, and what another station saved since it was loaded is kept or refused.
    const ports::LocalTime now = cx_.clock.now();
    const bool realTime = cx_.text("CREALT") == "1";
    const std::string type = form.text(Field::Type);
    TransactionWriter writer(cx_, w, form);
    TicketCounters counters(cx_);
    store::HelperContext h = cx_.helpers();
    if (step == Step::WeighIn || step == Step::OneStep) {
        if (!counters.open()) return refuseDraw(DrawStatus::CounterBusy);
        // Another station may have weighed the same truck in since the number was taken;
        // none can now until this record is written.
        if (truckInProcess(form.text(Field::Truck), step == Step::WeighIn)) return refuseSave(kAlreadyIn);
        DrawResult d = counters.draw(step == Step::WeighIn ? std::vector<int>{1} : std::vector<int>{1, 2}, type, true);
        if (d.status != DrawStatus::Ok) return refuseDraw(d.status);
        form.set(Field::InNumber, Value::text(d.numbers[0]));
        if (realTime) form.stamp(RecordPart::In, now);
        if (step == Step::OneStep) {
            form.set(Field::OutNumber, Value::text(d.numbers[1]));
            if (realTime) form.stamp(RecordPart::Out, now);
        }
        writer.newRecord(step == Step::WeighIn ? "1" : "2", step == Step::WeighIn ? "SCALEIN" : "SCALEOUT");
        writer.commit();
        counters.close();
        setNpos(w.recno());
    } else {
        w.goTo(npos());
        store::REC_LOCK(h, 0);
        const bool completed = !w.eof() && w.get("STAT").textOrEmpty() == "2";
        std::vector<Field> changed = loaded_.changedOnScreen(w, form, fieldsOf(RecordPart::In));
        if (step == Step::Edit && completed)
            for (Field f : loaded_.changedOnScreen(w, form, fieldsOf(RecordPart::Out))) changed.push_back(f);
        if (std::optional<std::string> refusal = changedElsewhere(w, changed)) return refuseSave(*refusal);
        if (step == Step::WeighOut) {
            if (!counters.open()) return refuseDraw(DrawStatus::CounterBusy);
            DrawResult d = counters.draw({2}, type, true);
            if (d.status != DrawStatus::Ok) return refuseDraw(d.status);
            form.set(Field::OutNumber, Value::text(d.numbers[0]));
            if (realTime) form.stamp(RecordPart::Out, now);
            writer.completeRecord(changed);
            writer.commit();
            counters.close();
        } else {
            writer.auditEdit(w.get("TICKET1").textOrEmpty(), changed);
            writer.putFields(changed);
            writer.commit();
        }
    }
    // The truck's tare from a completed weighing.
    if (w.get("STAT").textOrEmpty() == "2" && cx_.text("CRECTARE") == "Y") writer.recordTare(step == Step::Edit);
    cx_.areas().unlockAll();
    // The saved sound, the response line and the export, then the entry ends.
    sounds_->TSOUND(10);
    if (cx_.text("CRESPOND") == "Y" && step != Step::Edit) respond(step, w);
    if (!xbase::trimBlanks(cx_.text("CEXPORT")).empty() && step != Step::Edit) exportTransaction(cx_);
    PROGETC();
    // What was saved, for the message bar: the record shown now is the one saved.
    const std::string ticket = w.get(step == Step::WeighIn || step == Step::Edit ? "TICKET1" : "TICKET2").textOrEmpty();
    notice_ = "SAVED  TRUCK " + std::string(xbase::trimBlanks(w.get("TRUCK").textOrEmpty())) + "  TICKET " +
              std::string(xbase::trimBlanks(ticket)) + "  " + statusCaption();
    return true;
}

bool WeighingSession::truckInProcess(const std::string& truck, bool deletedCounts) {
    store::Table& w = wdata();
    w.setOrder(kStatusOrder);
    bool taken = w.seek(Value::text("1" + xbase::padTo(truck, 20))) && !w.eof() && (deletedCounts || !w.deleted());
    w.setOrder(kBrowseOrder);
    w.goTo(npos());
    return taken;
}

void WeighingSession::respond(Step step, store::Table& w) {
    int port = responsePort(static_cast<int>(cx_.rt().get("CNOFSCALE").num()), scaleSettings_.defaultScale);
    std::string line = responseText(step, w);
    if (port == 0 || line.empty()) return;
    scale::SCOMM(cx_.serial, scaleSettings_, cx_.clock, port, line);
}

// --- ending an entry ---

void WeighingSession::PROGETC() {
    TS_PROCEDURE(cx_.procedures(), "PROGETC");
    enableBrowseButtons(true);
    fieldEnabled_.fill(false);
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    w.goTo(npos());
    ordinal_ = 0;
    for (Button b : {Button::Save, Button::Cancel, Button::ReadIn, Button::TareIn, Button::ReadOut, Button::TareOut,
                     Button::InProcess})
        setButton(b, false);
    sendReset();
    if (processEvents) processEvents();
    setStep(Step::Browsing);
    PRODISP();
    cx_.rt().set("CNOFSCALE", Value::integer(0));
}

bool WeighingSession::cancelAsked() {
    if (step_ == Step::Browsing || !enabled(Button::Cancel)) return false;
    if (!cx_.ui.yesNo(kConfirmTitle, kCancelQuestion)) return false;
    cancel();
    return true;
}

void WeighingSession::cancel() {
    TS_PROCEDURE(cx_.procedures(), "PROGETC");
    sounds_->TSOUND(11);
    setButton(Button::InProcess, false);
    PROGETC();
}

}  // namespace weighing
