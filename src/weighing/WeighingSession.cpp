// The weighing session: opening and closing the screen, showing a record, browsing, and
// the state the view renders. The entry, the save and editing live in the files beside.
#include "weighing/WeighingSession.h"

#include <utility>

#include "store/ExactOrdinal.h"
#include "store/TableHelpers.h"
#include "weighing/RecordDisplay.h"
#include "weighing/TypedNumber.h"
#include "weighing/WeighingLists.h"
#include "weighing/WeighingTables.h"
#include "xbase/Dates.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"
#include "xbase/Transform.h"

namespace weighing {

using xbase::Value;

namespace {
// The derived figures, computed from the weight out.
bool isOutFigure(std::string_view variable) {
    // These are the figures derived from the weight out; displayText blanks exactly these while
    // outFiguresPending() is true, so a weigh-out without its weight shows no net or amount
    // computed from zero.
    for (const char* v : {kNet, kUnit, kQty, kAmount, kTotal, kAmVat, kGTotal})
        if (variable == v) return true;
    return false;
}
}  // namespace

// formulas_ is declared before conditions_ in the class, so it is built first and can be handed to
// the conditions.
WeighingSession::WeighingSession(core::Context& cx, WeighingPorts ports)
    : cx_(cx), ports_(ports), formulas_(cx.rt()), conditions_(cx, formulas_) {}

WeighingSession::~WeighingSession() {
    // Only an open session is closed, and a throw from close() is swallowed because a destructor
    // must not let it escape.
    if (open_) {
        try {
            close();
        } catch (...) {
            // the tables are closed with the work areas in any case
        }
    }
}

store::Table& WeighingSession::wdata() {
    // Area 0 means the session is closed or its opening failed; both end in the no-alias error
    // rather than a null reference.
    store::Table* t = wdataArea_ ? cx_.areas().table(wdataArea_) : nullptr;
    if (!t) {
        xbase::Error e(xbase::EG_NOALIAS, "BASE", 1002, "Alias does not exist", "WDATA");
        throw e;
    }
    return *t;
}

int WeighingSession::direction() const { return static_cast<int>(cx_.rt().get("CIODIR").num()); }

void WeighingSession::setStep(Step s) {
    // Browsing and editing count the weight out as read, so every figure shows; entering a
    // different step clears the flag, while setting the same step again keeps it, so a weight out
    // already taken survives a repeated setStep(WeighOut).
    if (s == Step::Browsing || s == Step::Edit)
        outWeightRead_ = true;
    else if (s != step_)
        outWeightRead_ = false;
    step_ = s;
    // The step is mirrored in the working variable NSTEP, as the other screen values are.
    cx_.rt().set("NSTEP", Value::integer(static_cast<int>(s)));
}

void WeighingSession::setNpos(std::uint32_t r) { cx_.rt().set("NPOS", Value::integer(r)); }

std::uint32_t WeighingSession::npos() const { return static_cast<std::uint32_t>(cx_.rt().get("NPOS").num()); }

void WeighingSession::openField(Field f, bool on) {
    // Opening a field also highlights it, and closing it removes both; PRODISP later clears every
    // highlight.
    fieldEnabled_[idx(f)] = on;
    highlighted_[idx(f)] = on;
}

// Two-step weighing is always offered, so that a truck in process can be weighed out
// whatever the method; the one-step method ("3") offers one-step weighing beside it.
bool WeighingSession::oneStepAllowed() const {
    // Methods "1" and "2" offer only two-step weighing; any other value, such as "3", also enables
    // the one-step button.
    std::string m = cx_.text("CMETHOD");
    return m != "1" && m != "2";
}

void WeighingSession::enableBrowseButtons(bool on) {
    for (Button b : {Button::Prev, Button::Next, Button::Top, Button::Bottom, Button::Edit, Button::Delete,
                     Button::Search, Button::Print, Button::Exit})
        setButton(b, on);
    // One-step needs both the browse state and a method that allows it, while Calc stays enabled
    // whatever `on` is.
    setButton(Button::TwoStep, on);
    setButton(Button::OneStep, on && oneStepAllowed());
    setButton(Button::Calc, true);
}

void WeighingSession::sendOutput(scale::OutputEvent e) {
    // Nothing is sent before open() builds the controller or while the outputs are disabled.
    if (outputs_ && outputs_->enabled()) outputs_->send(e, direction());
}

void WeighingSession::sendReset() {
    if (outputs_ && outputs_->enabled()) outputs_->sendReset();
}

void WeighingSession::beep() { cx_.sound.tone(900, 55); }

// The focus request is handed over once: it is cleared, so the next call returns nothing until
// another request is made.
std::optional<FocusTarget> WeighingSession::takeFocus() {
    std::optional<FocusTarget> f = focus_;
    focus_.reset();
    return f;
}

bool WeighingSession::open() {
    TS_PROCEDURE(cx_.procedures(), "PROCESS");
    xbase::Runtime& rt = cx_.rt();
    auto lookup = [this](std::string_view name) { return cx_.variableText(name); };
    // The scale, output and sound settings are read again from the variables at each opening.
    scaleSettings_ = scale::ScaleSettings::fromVariables(lookup);
    outputSettings_ = scale::OutputSettings::fromVariables(lookup);
    soundSettings_ = core::SoundSettings::fromVariables(lookup);
    outputs_ = std::make_unique<scale::OutputController>(outputSettings_, scaleSettings_, cx_.serial, cx_.clock);
    sounds_ = std::make_unique<core::SoundPlayer>(soundSettings_, cx_.sound);
    // The sound player lets the screen paint through processEvents only when the view has set it.
    sounds_->processEvents = [this] {
        if (processEvents) processEvents();
    };
    formulas_.clear();

    // The screen values; a method the site does not allow falls back to two-step.
    createScreenValues(rt);
    std::string method = cx_.text("CMETHOD");
    // The method must appear in LMETHOD; for example LMETHOD "12" with CMETHOD "3" resets CMETHOD
    // to "1".
    if (cx_.text("LMETHOD").find(method) == std::string::npos) cx_.setText("CMETHOD", "1");

    // No table open; the outputs idle.
    cx_.areas().closeAll();
    sendReset();

    // The tables, each failure ending the opening (OPEN has told the operator);
    // the browse order current, on the last record.
    if (!openWeighingTables(cx_)) {
        // On failure the screen values are removed again and open_ stays false, so the destructor
        // will not call close().
        removeScreenValues(rt);
        return false;
    }
    // The area is kept for wdata(), which throws while it is 0.
    wdataArea_ = cx_.areas().areaOf("WDATA");
    store::Table& w = wdata();
    w.goBottom();
    // On the last record of order 2 the ordinal is set to the record count; an empty table gives
    // 0.
    ordinal_ = w.eof() ? 0 : w.recCount();

    // Browsing, every entry field and entry button disabled.
    open_ = true;
    setStep(Step::Browsing);
    // All field, highlight and button state is cleared before the browse buttons are turned back
    // on, so nothing from an earlier entry stays enabled.
    fieldEnabled_.fill(false);
    highlighted_.fill(false);
    buttons_.fill(false);
    enableBrowseButtons(true);
    PRODISP();
    sounds_->TSOUND(3);
    return true;
}

void WeighingSession::close() {
    if (!open_) return;
    // open_ is cleared first so that a throw below does not leave the destructor calling close()
    // again; the on-site list, with its own opening of WDATA, is dropped before every area is
    // closed.
    open_ = false;
    onSite_.reset();
    wdataArea_ = 0;
    formulas_.clear();
    cx_.areas().closeAll();
    removeScreenValues(cx_.rt());
}

// --- the trucks on site ---

ui::RecordList* WeighingSession::onSiteList() {
    // The list is built on the first call and cached; a closed session returns whatever is cached,
    // which is nullptr after close().
    if (onSite_ || !open_) return onSite_.get();
    const int area = openOnSiteArea(cx_);
    // Nothing is cached on failure, so a later call tries to open the area again.
    if (area == 0) return nullptr;
    onSite_ = std::make_unique<ui::RecordList>(cx_.areas(), area, cx_.rt(), onSiteColumns());
    // The scope keeps the rows whose key begins with status "1", the trucks in process, and the
    // list starts on the first of them.
    onSite_->setScope(std::string(kInProcessScope));
    onSite_->table().goTop();
    onSite_->refresh();
    return onSite_.get();
}

void WeighingSession::refreshOnSite() {
    if (!onSite_) return;
    // Found again by its key: the highlighted record may have left the list (weighed out
    // here or at another station) since it was read.
    std::string truck;
    // The truck is taken from the first cell of the highlighted visible row, which is the TRUCK
    // column of onSiteColumns().
    if (onSite_->rowPos() >= 0 && !onSite_->visible().empty())
        truck = onSite_->visible()[static_cast<std::size_t>(onSite_->rowPos())].cells[0];
    store::Table& t = onSite_->table();
    const std::string scope(kInProcessScope);
    // The key is the scope plus the truck padded to 20, e.g. "1" followed by "AB123" and 15
    // blanks; when there is no truck or it is no longer found, seeking the scope alone goes to the
    // first truck in process.
    if (truck.empty() || !t.seek(Value::text(scope + xbase::padTo(truck, 20)))) t.seek(Value::text(scope));
    onSite_->refresh();
}

bool WeighingSession::pickOnSite() {
    if (!onSite_ || onSite_->pastEnd()) return false;
    // The truck is padded to 20 before it goes into the field, and a blank truck is refused.
    const std::string truck = xbase::padTo(onSite_->table().get("TRUCK").textOrEmpty(), 20);
    if (xbase::trimBlanks(truck).empty()) return false;
    // From browsing, the pick starts a weigh-out entry, but only when the two-step button is
    // enabled.
    if (step_ == Step::Browsing) {
        if (!enabled(Button::TwoStep)) return false;
        PROADD(Step::WeighOut);
    }
    // Whether the entry was just started or was already running, only a weigh-out with the truck
    // field open takes the truck; a weigh-in, for instance, returns false.
    if (step_ != Step::WeighOut || !fieldOpen(Field::Truck)) return false;
    setField(Field::Truck, Value::text(truck));
    return fieldExit(Field::Truck);
}

// --- showing ---

std::uint64_t WeighingSession::browseGeneration() {
    store::Table& w = wdata();
    // A table with fewer orders than kBrowseOrder reports generation 0.
    return w.orderCount() >= kBrowseOrder ? w.index(kBrowseOrder).generation() : 0;
}

void WeighingSession::refreshOrdinal() {
    store::Table& w = wdata();
    if (w.eof()) {
        ordinal_ = 0;
        return;
    }
    // Counted again when the browse index changed since the position was known: another
    // station's weighing may sort anywhere before the shown one.
    if (ordinal_ == 0 || ordinalGeneration_ != browseGeneration()) ordinal_ = store::ordinalInOrder(w, kBrowseOrder);
    ordinalGeneration_ = browseGeneration();
}

void WeighingSession::PRODISP() {
    TS_PROCEDURE(cx_.procedures(), "PRODISP");
    refreshOrdinal();
    // The flag passed with the ordinal is true while a weigh-in, weigh-out or one-step entry runs,
    // and false for any other step.
    showRecord(cx_, conditions_,
               RecordShowing{ordinal_, step_ == Step::WeighIn || step_ == Step::WeighOut || step_ == Step::OneStep});
    highlighted_.fill(false);
}

// --- browsing ---

void WeighingSession::PRONEXT() {
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    bool wasEof = w.eof();
    w.skip(1);
    // Skipping past the last record reaches end of file; the table steps back and beeps, and the
    // ordinal stays as it was unless the move started at end of file, when it is reset to 0 to be
    // counted again.
    if (w.eof()) {
        w.skip(-1);
        beep();
        if (wasEof) ordinal_ = 0;
    } else if (ordinal_ != 0) {
        // A known ordinal follows the move by one, while an unknown one stays 0 for refreshOrdinal
        // to count.
        ++ordinal_;
    }
    PRODISP();
}

void WeighingSession::PROPREV() {
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    // At the beginning of the file nothing moves; only the beep marks it.
    if (w.bof()) {
        beep();
    } else {
        bool wasEof = w.eof();
        w.skip(-1);
        if (w.bof()) {
            beep();
            // Reaching the beginning leaves the table on its first record, ordinal 1, or 0 when it
            // is still at end of file, that is, empty.
            ordinal_ = w.eof() ? 0 : 1;
        } else if (wasEof) {
            // One step back from end of file is the last record, so the ordinal is the record
            // count.
            ordinal_ = w.recCount();
        } else if (ordinal_ > 1) {
            --ordinal_;
        } else {
            // An ordinal of 1 or an unknown one cannot step down, so it is counted again.
            ordinal_ = 0;
        }
    }
    PRODISP();
}

void WeighingSession::PROTOP() {
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    w.goTop();
    ordinal_ = w.eof() ? 0 : 1;
    PRODISP();
}

void WeighingSession::PROBOTTOM() {
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    store::Table& w = wdata();
    w.goBottom();
    ordinal_ = w.eof() ? 0 : w.recCount();
    PRODISP();
}

// Any direction other than 0 becomes 0, and 0 becomes 3: 3 gives 0, 0 gives 3.
void WeighingSession::TRKDIR() { cx_.rt().set("CIODIR", Value::integer(direction() == 0 ? 3 : 0)); }

// --- display ---

bool WeighingSession::outFiguresPending() const {
    return (step_ == Step::WeighOut || step_ == Step::OneStep) && !outWeightRead_;
}

std::optional<std::string> WeighingSession::takeNotice() { return std::exchange(notice_, std::nullopt); }

std::string WeighingSession::displayText(std::string_view variable) const {
    // While the weight out is pending the derived figures stay empty; otherwise nil shows empty,
    // dates show as dd/mm/yyyy, text as stored, numbers without a picture as their trimmed result
    // text, and the rest through the display picture.
    if (outFiguresPending() && isOutFigure(variable)) return {};
    const Value& v = cx_.rt().get(variable);
    if (v.isNil()) return {};
    if (v.isDate()) return xbase::dtoc(v.jdn(), "dd/mm/yyyy");
    if (v.isText()) return v.str();
    const std::string picture = displayPictureOf(cx_, variable);
    if (v.isNumber() && picture.empty()) return std::string(xbase::trimBlanks(xbase::resultText(v)));
    return xbase::transform(v, picture, cx_.rt().settings);
}

std::string WeighingSession::displayText(Field f) const { return displayText(variableOf(f)); }

// --- typed values ---

void WeighingSession::setField(Field f, Value v) { cx_.rt().set(variableOf(f), std::move(v)); }

bool WeighingSession::setFieldText(Field f, std::string_view typed) {
    switch (kindOf(f)) {
        case FieldKind::Text: {
            std::string s(typed);
            // The code and truck fields force upper case as they are typed ("@!", "!").
            if (f == Field::Truck || f == Field::Type || f == Field::Company || f == Field::Product ||
                f == Field::Subcon || f == Field::VatCase)
                s = xbase::upperAscii(s);
            // Text is padded to the field's width, so the variable keeps a fixed length whatever
            // was typed.
            setField(f, Value::text(xbase::padTo(s, static_cast<std::size_t>(textWidthOf(f)))));
            break;
        }
        case FieldKind::Number: {
            store::Table& w = wdata();
            // The WDATA column behind the field and the field's display picture govern how the
            // typed number is read; text they refuse stops with kNotANumber and leaves the
            // variable untouched.
            const store::FieldDef& fd = w.fields().at(static_cast<std::size_t>(w.fieldIndex(fieldInfo(f).column)));
            std::optional<Value> v = typedNumber(typed, displayPictureOf(cx_, variableOf(f)), fd);
            if (!v) {
                cx_.ui.message(kProcessTitle, kNotANumber, ports::MsgKind::Stop);
                return false;
            }
            setField(f, std::move(*v));
            if (f == Field::W2) outWeightRead_ = true;  // typed where the site lets it be
            break;
        }
        case FieldKind::Date:
            // Dates are read as dd/mm/yyyy, with two-digit years placed by the runtime's epoch
            // setting.
            setField(f, Value::date(xbase::ctod(typed, "dd/mm/yyyy", cx_.rt().settings.epoch)));
            break;
    }
    return true;
}

// Today's date as DTOS text, yyyymmdd, from the context's clock.
std::string WeighingSession::today() const { return xbase::dtos(cx_.clock.now().jdn); }

void WeighingSession::calculator() { cx_.launcher.launch("Calc"); }

void WeighingSession::printTicket(TicketFormat format) {
    // Without a ticket port, printing only tells the operator the function is not installed.
    if (!ports_.tickets) {
        cx_.ui.message("  TRUCK SCALE SOFTWARE", "THIS FUNCTION IS NOT INSTALLED !", ports::MsgKind::Info);
        return;
    }
    store::SelectionGuard keep(cx_.areas(), wdataArea_);
    ports_.tickets->print(format);
    // After printing, the current record is shown again.
    PRODISP();
}

}  // namespace weighing
