// Editing (PROEDIT; its save is PROGETU with step 3), deleting and recalling (PRODEL), and
// the search list's find-next (PROCSEEK, PROCSEEKS).
#include "audit/AuditWriter.h"
#include "core/Rights.h"
#include "store/TableHelpers.h"
#include "weighing/Digits.h"
#include "weighing/WeighingLists.h"
#include "weighing/WeighingSession.h"
#include "weighing/WeighingTables.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

namespace {

// The title of an information box the screen shows without one of its own.
constexpr const char* kInformation = "Information";

}  // namespace

void WeighingSession::PROEDIT() {
    TS_PROCEDURE(cx_.procedures(), "PROEDIT");
    // Without the data-editing right the screen only shows a message, and nothing changes.
    if (!core::hasRight(cx_.text("CTRUSTEE"), core::kRightDataEditing)) {
        cx_.ui.message(kInformation, core::kNoAuthority, ports::MsgKind::Info);
        return;
    }
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    if (w.eof()) return;  // the empty record at end of file holds no weighing to edit
    // A deleted record is refused before the step changes, so the screen stays in browsing.
    if (w.deleted()) {
        cx_.ui.message(kUpdateTitle, "DELETED RECORD !", ports::MsgKind::Info);
        return;
    }
    setStep(Step::Edit);
    // The record's number and values are taken up before any field opens.
    setNpos(w.recno());
    loaded_.take(w);
    enableBrowseButtons(false);
    setButton(Button::Calc, true);

    // The service flag opens the truck number and the in and out ticket numbers, dates and times,
    // which stay closed otherwise.
    const bool service = cx_.text("CCLOCK") == "6038";
    const bool trustee = core::hasRight(cx_.text("CTRUSTEE"), core::kRightUsers);
    const bool completed = w.get("STAT").textOrEmpty() == "2";
    // CCONDEDIT digits 1 to 4 open type, company, product and Subcon; CCONDV digits 1 to 3 open
    // the remarks, 7 to 9 price, rate and tax rate, and 4 to 6 the adjustments of a completed
    // record; CCONDV "179" opens Remark1, Price and VatRate.
    const std::string edit = cx_.text("CCONDEDIT"), valid = cx_.text("CCONDV");
    if (service) openField(Field::Truck);
    int d = 1;
    for (Field f : {Field::Type, Field::Company, Field::Product, Field::Subcon})
        if (hasDigit(edit, d++)) openField(f);
    openField(Field::Factor);
    openField(Field::VatCase);
    d = 1;
    for (Field f : {Field::Remark1, Field::Remark2, Field::Remark3})
        if (hasDigit(valid, d++)) openField(f);
    if (hasDigit(valid, 7)) openField(Field::Price);
    if (hasDigit(valid, 8)) openField(Field::Rate);
    if (hasDigit(valid, 9)) openField(Field::VatRate);
    if (service)
        for (Field f : {Field::InNumber, Field::InDate, Field::InTime}) openField(f);
    // The weights open only with the users right, and the out weight only once the record is
    // completed as well.
    if (trustee) openField(Field::W1);
    if (completed) {
        if (service)
            for (Field f : {Field::OutNumber, Field::OutDate, Field::OutTime}) openField(f);
        if (trustee) openField(Field::W2);
        d = 4;
        for (Field f : {Field::AdjW1, Field::AdjW2, Field::AdjM})
            if (hasDigit(valid, d++)) openField(f);
    }
    setButton(Button::Save, true);
    setButton(Button::Cancel, true);
    // Outside service mode the truck number stays closed: the first open field takes the
    // focus.
    focus_ = FocusTarget{FocusTarget::Field, service ? Field::Truck : Field::Type};
    if (!service)
        for (Field f : kAllFields)
            if (fieldOpen(f)) {
                focus_->field = f;
                break;
            }
}

void WeighingSession::PRODEL() {
    TS_PROCEDURE(cx_.procedures(), "PRODEL");
    if (!core::hasRight(cx_.text("CTRUSTEE"), core::kRightDataEditing)) {
        cx_.ui.message(kInformation, core::kNoAuthority, ports::MsgKind::Info);
        return;
    }
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    if (w.eof()) return;  // nothing to delete at end of file
    cx_.sound.tone(900, 55);
    cx_.sound.tone(800, 55);
    sounds_->TSOUND(8);
    // The same command works both ways: a record already marked is recalled, and any other is
    // marked deleted.
    const bool marked = w.deleted();
    if (cx_.ui.yesNo(kConfirmTitle, marked ? "RECALL THIS RECORD ?" : " DELETE THIS RECORD ?")) {
        store::HelperContext h = cx_.helpers();
        // The record is locked, changed, written and unlocked only after a yes; a no changes
        // nothing.
        store::REC_LOCK(h, 0);
        if (marked)
            w.recall();
        else
            w.deleteRecord();
        w.commit();
        w.unlock();
        // With auditing on, a deletion passes the ticket and then 20 blanks, and a recall passes
        // 20 blanks and then the ticket, so the two entries mirror each other.
        if (cx_.text("CAUDITR") == "Y") {
            const std::string ticket = w.get("TICKET1").textOrEmpty();
            const std::string blanks(20, ' ');
            if (marked)
                audit::AUDITADD(cx_, ticket, blanks, ticket, "RECALL");
            else
                audit::AUDITADD(cx_, ticket, ticket, blanks, "DELETE");
            cx_.areas().unlockAll();
        }
    }
    // The screen is redrawn whether the answer was yes or no.
    PRODISP();
}

void WeighingSession::PROCSEEK() {
    TS_PROCEDURE(cx_.procedures(), "PROCSEEK");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    // The browse order is set before the list is built, so the search list walks the records in
    // that order.
    wdata().setOrder(kBrowseOrder);
    if (ports_.search) {
        ui::RecordList list(cx_.areas(), wdataArea_, cx_.rt(), searchColumns());
        list.refresh();
        ports_.search->run(*this, list);
    }
    store::Table& w = wdata();
    // A search that ends past the last record falls back to the last one, so the screen shows a
    // weighing.
    if (w.eof()) w.goBottom();
    ordinal_ = 0;
    PRODISP();
}

bool WeighingSession::PROCSEEKS(std::string_view text) {
    TS_PROCEDURE(cx_.procedures(), "PROCSEEKS");
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    // The record the search returns to when nothing matches.
    const std::uint32_t back = w.recno();
    auto matches = [&] {
        // Each record is matched as one comma-joined line of ticket, truck, date in dd/mm/yyyy,
        // time in and the in weight formatted to width 6, so the text can span neighbouring
        // fields.
        std::string line = w.get("TICKET1").textOrEmpty() + "," + w.get("TRUCK").textOrEmpty() + "," +
                           xbase::dtoc(w.get("DAYIN").jdn(), "dd/mm/yyyy") + "," + w.get("TMIN").textOrEmpty() + "," +
                           xbase::formatNumber(w.get("W1"), 6, 0);
        return line.find(text) != std::string::npos;
    };
    // From the record after the current one to the end, then from the top round to the
    // current one itself: every weighing is tested once, the current one last.
    bool found = false;
    bool wrapped = false;
    // Starting one past the current record makes a repeated find move on to the next match.
    if (!w.eof()) w.skip(1);
    // Empty text never searches and so reports not found.
    while (!text.empty()) {
        if (w.eof()) {
            // A second arrival at end of file ends the loop; this stops a search that began on the
            // empty record at end of file, which the wrap never reaches.
            if (wrapped) break;
            wrapped = true;
            w.goTop();
            continue;
        }
        if (matches()) {
            found = true;
            break;
        }
        // This test follows the match, so the starting record has itself been tested when the loop
        // stops here.
        if (wrapped && w.recno() == back) break;
        w.skip(1);
    }
    if (!found) {
        // On failure the table returns to the record the search started from.
        w.goTo(back);
        cx_.ui.message(kSearchTitle, "FIND NOT FOUND !", ports::MsgKind::Info);
    }
    // True whether or not the text was found.
    return true;
}

}  // namespace weighing
