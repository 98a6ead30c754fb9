// The save of an entry (PROGETU) with its checks in their order, the process check
// (COMPCHK), the writes, the recorded tare, the response line, and the end of an entry
// (PROGETC, CANCEL).
#include <algorithm>

#include "audit/AuditWriter.h"
#include "scale/CommApi.h"
#include "core/Rights.h"
#include "store/TableHelpers.h"
#include "weighing/Export.h"
#include "weighing/ResponseLine.h"
#include "weighing/TicketNumbers.h"
#include "weighing/WeighingSession.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

namespace {

bool blank(const Value& v) { return xbase::trimBlanks(v.textOrEmpty()).empty(); }

// The in-part of a record and the screen values it is written from.
constexpr std::pair<const char*, const char*> kInPart[] = {
    {"TRUCK", "CSAY01"},   {"CARTYPE", "CSAY02"}, {"FACTOR", "CSAY03"},  {"COMPANY", "CSAY04"},
    {"VATCASE", "CSAY05"}, {"PRODUCT", "CSAY06"}, {"SUBCON", "CSAY07"},  {"REMARK1", "CSAY08"},
    {"REMARK2", "CSAY09"}, {"REMARK3", "CSAY10"}, {"PRICE", "CSAY16"},   {"RATE", "CSAY17"},
    {"VAT_R", "CSAY18"},   {"TICKET1", "CSAY19"}, {"DAYIN", "CSAY20"},   {"TMIN", "CSAY21"},
    {"W1", "CSAY22"}};
constexpr std::pair<const char*, const char*> kOutPart[] = {
    {"TICKET2", "CSAY23"}, {"DAYOUT", "CSAY24"}, {"TMOUT", "CSAY25"}, {"W2", "CSAY26"},
    {"ADJ_W1", "CSAY28"},  {"ADJ_W2", "CSAY30"}, {"ADJ_M", "CSAY33"}};

// A value as the audit trail writes it: texts as they are, dates dd/mm/yyyy, numbers in
// 15 characters with the given decimals.
std::string auditText(const Value& v, int decimals) {
    if (v.isDate()) return xbase::dtoc(v.jdn(), "dd/mm/yyyy");
    if (v.isNumber()) return xbase::formatNumber(v, 15, decimals);
    if (v.isText()) return v.str();
    return {};
}

// A new weighing has printed no ticket yet: its counts are 0 rather than blank, so every
// reader of the table sees a number.
void newRecordCounts(store::Table& w) {
    w.put("PRINT1", Value::integer(0));
    w.put("PRINT2", Value::integer(0));
}

}  // namespace

// --- the process check ---

bool WeighingSession::COMPCHK(int step) {
    TS_PROCEDURE(cx_.procedures(), "COMPCHK");
    if (cx_.text("CCOND12").find(static_cast<char>('0' + step)) == std::string::npos) return true;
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
    if (step == 1) {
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
    selectWdata();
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
    if (step_ == 0) return false;
    try {
        return save();
    } catch (...) {
        // No lock outlives a save that failed half-way; the error handler reports it.
        cx_.areas().unlockAll();
        throw;
    }
}

bool WeighingSession::save() {
    xbase::Runtime& rt = cx_.rt();
    store::Table& w = wdata();
    selectWdata();
    const int step = step_;

    // 1. Every code, except at a weigh-in.
    if (step != 1 && (blank(rt.get("CSAY02")) || blank(rt.get("CSAY04")) || blank(rt.get("CSAY06")) ||
                      blank(rt.get("CSAY07")))) {
        cx_.ui.message(kProcessTitle, "INCOMPLETED ENTRY !", ports::MsgKind::Info);
        return false;
    }
    // 2. The weights.
    const bool zeroTare = cx_.text("CTRKTARE3") == "1";
    double w1 = rt.get("CSAY22").num(), w2 = rt.get("CSAY26").num();
    bool valid = true;
    if (w1 <= 0 || w2 <= 0) {
        if (w1 < 0) rt.set("CSAY22", Value::integer(0)), w1 = 0;
        if (w2 < 0) rt.set("CSAY26", Value::integer(0)), w2 = 0;
        if (!zeroTare) valid = false;
    }
    const bool inProcessRecord = w.get("STAT").textOrEmpty() == "1";
    if ((w1 > 0 && step == 1) || (w1 > 0 && step == 3 && inProcessRecord) || ((w1 > 0 || w2 > 0) && zeroTare))
        valid = true;
    if (!valid) {
        cx_.ui.message(kProcessTitle, "WEIGHT ERROR !", ports::MsgKind::Info);
        if (core::hasRight(cx_.text("CTRUSTEE"), core::kRightUsers)) valid = true;
    }
    // 3. and 4. The process check; a failed check ends the entry unsaved.
    if (!valid || !COMPCHK(step)) return saveAbort();
    selectWdata();

    // 5. The ticket numbers and the record.
    store::HelperContext h = cx_.helpers();
    ports::LocalTime now = cx_.clock.now();
    const bool realTime = cx_.text("CREALT") == "1";
    const std::string type = rt.get("CSAY02").textOrEmpty();
    auto refuseDraw = [&](DrawStatus s) {
        cx_.ui.message(kProcessTitle, s == DrawStatus::CounterBusy ? kCounterBusy : kNoTypeCounter,
                       ports::MsgKind::Stop);
        selectWdata();
        return false;
    };
    if (step == 1) {
        // Another station may have weighed the same truck in since the number was taken.
        w.setOrder(1);
        bool taken = w.seek(Value::text("1" + padded(rt.get("CSAY01").textOrEmpty(), 20))) && !w.eof();
        w.setOrder(2);
        w.goTo(npos());
        if (taken) {
            cx_.ui.message(kProcessTitle, kAlreadyIn, ports::MsgKind::Stop);
            return saveAbort();
        }
        DrawResult d = drawTickets(cx_, {1}, type, true);
        selectWdata();
        if (d.status != DrawStatus::Ok) return refuseDraw(d.status);
        setField(Field::InNumber, Value::text(d.numbers[0]));
        if (realTime) {
            setField(Field::InDate, Value::date(now.jdn));
            setField(Field::InTime, Value::text(audit::clockTime(now.secondsOfDay)));
        }
        store::ADD_REC(h, 0);
        newRecordCounts(w);
        w.put("STAT", Value::text("1"));
        w.put("STAFF", Value::text(cx_.text("CUSER")));
        w.put("SCALEIN", rt.get("CNOFSCALE"));
        w.commit();
        setNpos(w.recno());
    } else if (step == 2) {
        w.goTo(npos());
        store::REC_LOCK(h, 0);
        // Two stations may take up the same truck: only one completes it.
        if (w.eof() || w.deleted() || w.get("STAT").textOrEmpty() != "1") {
            w.unlock();
            cx_.ui.message(kProcessTitle, kAlreadyOut, ports::MsgKind::Stop);
            return saveAbort();
        }
        DrawResult d = drawTickets(cx_, {2}, type, true);
        selectWdata();
        if (d.status != DrawStatus::Ok) {
            w.unlock();
            return refuseDraw(d.status);
        }
        setField(Field::OutNumber, Value::text(d.numbers[0]));
        if (realTime) {
            setField(Field::OutDate, Value::date(now.jdn));
            setField(Field::OutTime, Value::text(audit::clockTime(now.secondsOfDay)));
        }
        w.put("STAT", Value::text("2"));
        w.put("STAFF", Value::text(cx_.text("CUSER")));
        w.put("SCALEOUT", rt.get("CNOFSCALE"));
        w.commit();
    } else if (step == 4) {
        DrawResult d = drawTickets(cx_, {1, 2}, type, true);
        selectWdata();
        if (d.status != DrawStatus::Ok) return refuseDraw(d.status);
        setField(Field::InNumber, Value::text(d.numbers[0]));
        setField(Field::OutNumber, Value::text(d.numbers[1]));
        if (realTime) {
            for (Field f : {Field::InDate, Field::OutDate}) setField(f, Value::date(now.jdn));
            for (Field f : {Field::InTime, Field::OutTime})
                setField(f, Value::text(audit::clockTime(now.secondsOfDay)));
        }
        store::ADD_REC(h, 0);
        newRecordCounts(w);
        w.put("STAT", Value::text("2"));
        w.put("STAFF", Value::text(cx_.text("CUSER")));
        w.put("SCALEOUT", rt.get("CNOFSCALE"));
        w.commit();
        setNpos(w.recno());
    } else {
        w.goTo(npos());
        store::REC_LOCK(h, 0);
        auditEdit(w, false);
        selectWdata();
    }

    // 6. The in-part; 7. the out-part of a completed record and its tare.
    writeInPart(w);
    if (w.get("STAT").textOrEmpty() == "2") {
        if (step == 3) {
            auditEdit(w, true);
            selectWdata();
        }
        writeOutPart(w);
        if (cx_.text("CRECTARE") == "Y") recordTare(w);
    }
    // 8. The link mark for other software.
    if (cx_.text("CMACHINE") == "0") {
        w.put("LINK", Value::text(std::string(20, ' ')));
        w.commit();
    }
    cx_.areas().unlockAll();
    selectWdata();
    // 9. to 12.
    sounds_->TSOUND(10);
    if (cx_.text("CRESPOND") == "Y" && step != 3) respond(step, w);
    if (!xbase::trimBlanks(cx_.text("CEXPORT")).empty() && step != 3) {
        exportTransaction(cx_);
        selectWdata();
    }
    PROGETC();
    return true;
}

void WeighingSession::writeInPart(store::Table& w) {
    for (const auto& [field, var] : kInPart) w.put(field, cx_.rt().get(var));
    w.commit();
}

void WeighingSession::writeOutPart(store::Table& w) {
    for (const auto& [field, var] : kOutPart) w.put(field, cx_.rt().get(var));
    w.commit();
}

void WeighingSession::auditEdit(store::Table& w, bool outPart) {
    if (cx_.text("CAUDITR") != "Y") return;
    xbase::Runtime& rt = cx_.rt();
    const std::string ticket = w.get("TICKET1").textOrEmpty();
    struct Entry {
        const char* field;
        const char* var;
        std::string description;
        int decimals;
    };
    std::vector<Entry> entries;
    if (!outPart) {
        entries = {{"TRUCK", "CSAY01", "TRUCK No.", 0},
                   {"CARTYPE", "CSAY02", "TYPE", 0},
                   {"FACTOR", "CSAY03", "PRICING", 0},
                   {"COMPANY", "CSAY04", "COMPANY", 0},
                   {"VATCASE", "CSAY05", "TAX EXCLUDE", 0},
                   {"PRODUCT", "CSAY06", "PRODUCT", 0},
                   {"SUBCON", "CSAY07", cx_.text("CTABLE"), 0},
                   {"REMARK1", "CSAY08", cx_.text("CREMARK1"), 0},
                   {"REMARK2", "CSAY09", cx_.text("CREMARK2"), 0},
                   {"REMARK3", "CSAY10", cx_.text("CREMARK3"), 0},
                   {"PRICE", "CSAY16", "PRICE", 4},
                   {"RATE", "CSAY17", "UNIT RATE", 3},
                   {"VAT_R", "CSAY18", "TAX RATE", 2},
                   {"TICKET1", "CSAY19", "NUMBER", 0},
                   {"DAYIN", "CSAY20", "DATE IN", 0},
                   {"TMIN", "CSAY21", "TIME IN", 0},
                   {"W1", "CSAY22", "WEIGHT IN", 0}};
    } else {
        entries = {{"TICKET2", "CSAY23", "TICKET No.", 0},
                   {"DAYOUT", "CSAY24", "DATE OUT", 0},
                   {"TMOUT", "CSAY25", "TIME OUT", 0},
                   {"W2", "CSAY26", "WEIGHT OUT", 0},
                   {"ADJ_W1", "CSAY28", cx_.text("CDISC1"), 4},
                   {"ADJ_W2", "CSAY30", cx_.text("CDISC2"), 4},
                   {"ADJ_M", "CSAY33", cx_.text("CDISC3"), 4}};
    }
    for (const Entry& e : entries) {
        std::string oldText = auditText(w.get(e.field), e.decimals);
        std::string newText = auditText(rt.get(e.var), e.decimals);
        audit::AUDITADD(cx_, ticket, oldText, newText, e.description);
    }
}

void WeighingSession::recordTare(store::Table& w) {
    double w1 = w.get("W1").num(), w2 = w.get("W2").num();
    if (!(w1 > 100 && w2 > 100)) return;
    int area = cx_.areas().areaOf("TruckDT");
    store::Table* trucks = area ? cx_.areas().table(area) : nullptr;
    if (!trucks) return;
    const int wdataArea = cx_.areas().selected();
    cx_.areas().select(area);
    store::HelperContext h = cx_.helpers();
    Value truck = w.get("TRUCK");
    if (!trucks->seek(truck) || trucks->eof()) {
        store::ADD_REC(h, 0);
        trucks->put("CODE", truck);
        trucks->put("NAME", truck);
        trucks->commit();
        trucks->unlock();
    }
    store::REC_LOCK(h, 0);
    trucks->put("WEIGHT", xbase::makeWhole(std::min(w1, w2), 10));
    trucks->commit();
    trucks->unlock();
    cx_.areas().select(wdataArea);
}

void WeighingSession::respond(int step, store::Table& w) {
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
    store::Table& w = wdata();
    selectWdata();
    w.goTo(npos());
    ordinal_ = 0;
    for (Button b : {Button::Save, Button::Cancel, Button::ReadIn, Button::TareIn, Button::ReadOut,
                     Button::TareOut, Button::InProcess})
        setButton(b, false);
    sendReset();
    if (processEvents) processEvents();
    setStep(0);
    PRODISP();
    cx_.rt().set("CNOFSCALE", Value::integer(0));
}

void WeighingSession::cancel() {
    TS_PROCEDURE(cx_.procedures(), "PROGETC");
    sounds_->TSOUND(11);
    setButton(Button::InProcess, false);
    PROGETC();
}

}  // namespace weighing
