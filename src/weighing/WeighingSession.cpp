// The weighing session: opening and closing the screen, showing a record, browsing, and
// the state the view renders. The entry, the save and editing live in the files beside.
#include "weighing/WeighingSession.h"

#include "audit/AuditWriter.h"
#include "ports/Paths.h"
#include "store/IndexOrdinal.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"
#include "xbase/Transform.h"

namespace weighing {

using xbase::Value;

namespace {

// The order the screen browses in: weigh-in date, time, in-ticket.
constexpr int kBrowseOrder = 2;
constexpr const char* kBrowseKey = "dtos(wdata->dayin)+wdata->tmin+wdata->ticket1";

}  // namespace

WeighingSession::WeighingSession(core::Context& cx, WeighingPorts ports)
    : cx_(cx), ports_(ports), formulas_(cx.rt()), conditions_(cx, formulas_) {}

WeighingSession::~WeighingSession() {
    if (open_) {
        try {
            close();
        } catch (...) {
            // the tables are closed with the work areas in any case
        }
    }
}

store::Table& WeighingSession::wdata() {
    store::Table* t = wdataArea_ ? cx_.areas().table(wdataArea_) : nullptr;
    if (!t) {
        xbase::Error e(xbase::EG_NOALIAS, "BASE", 1002, "Alias does not exist", "WDATA");
        throw e;
    }
    return *t;
}

void WeighingSession::selectWdata() { cx_.areas().select(wdataArea_); }

int WeighingSession::direction() const { return static_cast<int>(cx_.rt().get("CIODIR").num()); }

void WeighingSession::setStep(int s) {
    step_ = s;
    cx_.rt().set("NSTEP", Value::integer(s));
}

void WeighingSession::setNpos(std::uint32_t r) { cx_.rt().set("NPOS", Value::integer(r)); }

std::uint32_t WeighingSession::npos() const {
    return static_cast<std::uint32_t>(cx_.rt().get("NPOS").num());
}

void WeighingSession::openField(Field f, bool on) {
    fieldEnabled_[idx(f)] = on;
    highlighted_[idx(f)] = on;
}

bool WeighingSession::twoStepAllowed() const {
    std::string m = cx_.text("CMETHOD");
    return m == "1" || m == "2";
}

void WeighingSession::enableBrowseButtons(bool on) {
    for (Button b : {Button::Prev, Button::Next, Button::Top, Button::Bottom, Button::Edit,
                     Button::Delete, Button::Search, Button::Print, Button::Exit})
        setButton(b, on);
    setButton(Button::TwoStep, on && twoStepAllowed());
    setButton(Button::OneStep, on && !twoStepAllowed());
    setButton(Button::Calc, true);
}

void WeighingSession::sendOutput(scale::OutputEvent e) {
    if (outputs_ && outputs_->enabled()) outputs_->send(e, direction());
}

void WeighingSession::sendReset() {
    if (outputs_ && outputs_->enabled()) outputs_->sendReset();
}

void WeighingSession::beep() { cx_.sound.tone(900, 55); }

std::optional<FocusTarget> WeighingSession::takeFocus() {
    std::optional<FocusTarget> f = focus_;
    focus_.reset();
    return f;
}

bool WeighingSession::open() {
    TS_PROCEDURE(cx_.procedures(), "PROCESS");
    xbase::Runtime& rt = cx_.rt();
    auto lookup = [this](std::string_view name) { return cx_.variableText(name); };
    scaleSettings_ = scale::ScaleSettings::fromVariables(lookup);
    outputSettings_ = scale::OutputSettings::fromVariables(lookup);
    soundSettings_ = core::SoundSettings::fromVariables(lookup);
    outputs_ = std::make_unique<scale::OutputController>(outputSettings_, scaleSettings_, cx_.serial, cx_.clock);
    sounds_ = std::make_unique<core::SoundPlayer>(soundSettings_, cx_.sound);
    sounds_->processEvents = [this] {
        if (processEvents) processEvents();
    };
    formulas_.clear();

    // 1. The screen values; a method the site does not allow falls back to two-step.
    createScreenValues(rt);
    std::string method = cx_.text("CMETHOD");
    if (cx_.text("LMETHOD").find(method) == std::string::npos) cx_.setText("CMETHOD", "1");

    // 2. No table open; the outputs idle.
    cx_.areas().closeAll();
    sendReset();

    // 3. The tables, each failure ending the opening (OPEN has told the operator).
    store::HelperContext h = cx_.helpers();
    const std::string cdrv1 = cx_.text("CDRV1"), cdrv2 = cx_.text("CDRV2");
    bool ok = store::OPEN(h, cdrv2, "Audit", "dtos(date)+time", false, "Audit", "Audit", "Audit");
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        ok = ok && store::OPEN(h, cdrv1, name, "code", false, name, name, name);
    ok = ok && store::OPEN(h, cdrv2, "WData", "stat+truck", false, "WData", "WData", "WDATA");
    if (!ok) {
        cx_.areas().closeAll();
        removeScreenValues(rt);
        return false;
    }
    wdataArea_ = cx_.areas().areaOf("WDATA");

    // 4. The browse order, built when its file is missing.
    store::Table& w = wdata();
    std::string order2 = cdrv2 + "wdata2";
    if (!ports::pathExists(ports::resolvePath(order2 + ".ntx")))
        w.createIndex(ports::resolvePath(order2 + ".ntx"), kBrowseKey, cx_.areas().keyCompiler);
    else
        w.addIndex(ports::resolvePath(order2 + ".ntx"), cx_.areas().keyCompiler);
    w.setOrder(kBrowseOrder);
    w.goBottom();
    ordinal_ = w.eof() ? 0 : w.recCount();
    selectWdata();

    // 5. Browsing, every entry field and entry button disabled.
    open_ = true;
    setStep(0);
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
    open_ = false;
    wdataArea_ = 0;
    formulas_.clear();
    cx_.areas().closeAll();
    removeScreenValues(cx_.rt());
}

// --- showing ---

void WeighingSession::refreshOrdinal() {
    store::Table& w = wdata();
    if (w.eof()) {
        ordinal_ = 0;
        return;
    }
    if (ordinal_ == 0) ordinal_ = store::ordinalInOrder(w, kBrowseOrder);
}

void WeighingSession::showPosition() {
    store::Table& w = wdata();
    refreshOrdinal();
    std::string pos = std::to_string(w.eof() ? 0 : ordinal_) + "/" + std::to_string(w.recCount());
    cx_.setText(kPosition, pos);
}

void WeighingSession::PRODISP() {
    TS_PROCEDURE(cx_.procedures(), "PRODISP");
    xbase::Runtime& rt = cx_.rt();
    store::Table& w = wdata();
    // 1. The code tables on the record's codes; a code not found shows a blank name.
    auto position = [&](const char* alias, const Value& code) {
        int area = cx_.areas().areaOf(alias);
        store::Table* t = area ? cx_.areas().table(area) : nullptr;
        if (!t) return;
        t->seek(code.isText() ? code : Value::text(""));
    };
    position("Userlist", w.get("STAFF"));
    position("Company", w.get("COMPANY"));
    position("Product", w.get("PRODUCT"));
    position("Cartype", w.get("CARTYPE"));
    position("Subcon", w.get("SUBCON"));
    position("TruckDT", w.get("TRUCK"));
    selectWdata();
    // 2. and 3. The figures from nothing; the captions of the record's pricing factor.
    for (const char* n : {"NET", "UNIT", "QTY", "AMOUNT", "TOTAL", "AMVAT", "GTOTAL"}) rt.set(n, Value::integer(0));
    Value factor = w.get("FACTOR");
    Conditions::captions(cx_, factor.isText() ? factor.str() : std::string());
    // 4. The in-part, the names and the position.
    static const std::pair<Field, const char*> kInPart[] = {
        {Field::Truck, "TRUCK"},     {Field::Type, "CARTYPE"},    {Field::Factor, "FACTOR"},
        {Field::Company, "COMPANY"}, {Field::VatCase, "VATCASE"}, {Field::Product, "PRODUCT"},
        {Field::Subcon, "SUBCON"},   {Field::Remark1, "REMARK1"}, {Field::Remark2, "REMARK2"},
        {Field::Remark3, "REMARK3"}, {Field::Price, "PRICE"},     {Field::Rate, "RATE"},
        {Field::VatRate, "VAT_R"},   {Field::InNumber, "TICKET1"}, {Field::InDate, "DAYIN"},
        {Field::InTime, "TMIN"},     {Field::W1, "W1"}};
    for (const auto& [f, name] : kInPart) rt.set(variableOf(f), w.get(name));
    auto name = [&](const char* alias) {
        int area = cx_.areas().areaOf(alias);
        store::Table* t = area ? cx_.areas().table(area) : nullptr;
        return t ? t->get("NAME") : Value::text(std::string(60, ' '));
    };
    rt.set(kTypeName, name("Cartype"));
    rt.set(kCompanyName, name("Company"));
    rt.set(kProductName, name("Product"));
    rt.set(kSubconName, name("Subcon"));
    showPosition();
    // 5. The out-part and the figures of a completed record.
    Value stat = w.get("STAT");
    if (stat.isText() && stat.str() == "2") {
        static const std::pair<Field, const char*> kOutPart[] = {
            {Field::OutNumber, "TICKET2"}, {Field::OutDate, "DAYOUT"}, {Field::OutTime, "TMOUT"},
            {Field::W2, "W2"},             {Field::AdjW1, "ADJ_W1"},   {Field::AdjW2, "ADJ_W2"},
            {Field::AdjM, "ADJ_M"}};
        for (const auto& [f, fname] : kOutPart) rt.set(variableOf(f), w.get(fname));
        conditions_.PSETVAR();
    } else {
        rt.set("CSAY23", Value::text(std::string(10, ' ')));
        rt.set("CSAY24", Value::date(0));
        rt.set("CSAY25", Value::text(std::string(5, ' ')));
        for (const char* n : {"CSAY26", "CSAY27", "CSAY28", "CSAY29", "CSAY30", "CSAY31", "CSAY32",
                              "CSAY33", "CSAY34", "CSAY35", "CSAY36"})
            rt.set(n, Value::integer(0));
    }
    // 6. The scales of the record.
    rt.set("CSCALEIN", w.get("SCALEIN"));
    rt.set("CSCALEOUT", w.get("SCALEOUT"));
    // 7. Plain colours, the status caption, the user variables.
    highlighted_.fill(false);
    std::string caption;
    if (step_ == 1 || step_ == 2 || step_ == 4)
        caption = "SAVE";
    else if (!w.eof() && w.deleted())
        caption = "DELETED";
    else if (stat.isText() && stat.str() == "1")
        caption = "IN PROCESS";
    else if (stat.isText() && stat.str() == "2")
        caption = "COMPLETED";
    else
        caption = "SAVED";
    cx_.setText("CSSAY3", caption);
    conditions_.VARDEFINE();
    selectWdata();
}

// --- browsing ---

void WeighingSession::PRONEXT() {
    store::Table& w = wdata();
    selectWdata();
    bool wasEof = w.eof();
    w.skip(1);
    if (w.eof()) {
        w.skip(-1);
        beep();
        if (wasEof) ordinal_ = 0;
    } else if (ordinal_ != 0) {
        ++ordinal_;
    }
    PRODISP();
}

void WeighingSession::PROPREV() {
    store::Table& w = wdata();
    selectWdata();
    if (w.bof()) {
        beep();
    } else {
        bool wasEof = w.eof();
        w.skip(-1);
        if (w.bof()) {
            beep();
            ordinal_ = w.eof() ? 0 : 1;
        } else if (wasEof) {
            ordinal_ = w.recCount();
        } else if (ordinal_ > 1) {
            --ordinal_;
        } else {
            ordinal_ = 0;
        }
    }
    PRODISP();
}

void WeighingSession::PROTOP() {
    store::Table& w = wdata();
    selectWdata();
    w.goTop();
    ordinal_ = w.eof() ? 0 : 1;
    PRODISP();
}

void WeighingSession::PROBOTTOM() {
    store::Table& w = wdata();
    selectWdata();
    w.goBottom();
    ordinal_ = w.eof() ? 0 : w.recCount();
    PRODISP();
}

void WeighingSession::TRKDIR() { cx_.rt().set("CIODIR", Value::integer(direction() == 0 ? 3 : 0)); }

// --- display ---

std::string WeighingSession::displayText(std::string_view variable) const {
    const Value& v = cx_.rt().get(variable);
    if (v.isNil()) return {};
    std::string picture;
    auto pic = [&](const char* var) { return cx_.text(var); };
    if (variable == kNet) picture = "999,999,999,999";
    else if (variable == kUnit) picture = pic("FMUNIT");
    else if (variable == kQty) picture = pic("FMQTY");
    else if (variable == kAmount) picture = pic("FMAMOUNT");
    else if (variable == kTotal) picture = pic("FMTOTAL");
    else if (variable == kAmVat) picture = pic("FMAMVAT");
    else if (variable == kGTotal) picture = pic("FMGTOTAL");
    else if (variable == "CSAY16") picture = pic("FPRCPIC");
    else if (variable == "CSAY17") picture = "999,999.999";
    else if (variable == "CSAY18") picture = "999.99";
    else if (variable == "CSAY28") picture = pic("FMADJ_W1");
    else if (variable == "CSAY30") picture = pic("FMADJ_W2");
    else if (variable == "CSAY33") picture = pic("FMADJ_M");
    if (v.isDate()) return xbase::dtoc(v.jdn(), "dd/mm/yyyy");
    if (v.isText()) return v.str();
    if (v.isNumber() && picture.empty()) return std::string(xbase::trimBlanks(xbase::resultText(v)));
    return xbase::transform(v, picture, cx_.rt().settings);
}

std::string WeighingSession::displayText(Field f) const { return displayText(variableOf(f)); }

// --- typed values ---

void WeighingSession::setField(Field f, Value v) { cx_.rt().set(variableOf(f), std::move(v)); }

void WeighingSession::setFieldText(Field f, std::string_view typed) {
    switch (kindOf(f)) {
        case FieldKind::Text: {
            std::string s(typed);
            // The code and truck fields force upper case as they are typed ("@!", "!").
            if (f == Field::Truck || f == Field::Type || f == Field::Company || f == Field::Product ||
                f == Field::Subcon || f == Field::VatCase)
                s = xbase::upperAscii(s);
            setField(f, Value::text(padded(s, static_cast<std::size_t>(textWidthOf(f)))));
            break;
        }
        case FieldKind::Number: {
            std::string digits;
            for (char c : typed)
                if (c != ',') digits += c;
            setField(f, xbase::valOfText(digits));
            break;
        }
        case FieldKind::Date:
            setField(f, Value::date(xbase::ctod(typed, "dd/mm/yyyy", cx_.rt().settings.epoch)));
            break;
    }
}

std::string WeighingSession::today() const { return xbase::dtos(cx_.clock.now().jdn); }

void WeighingSession::calculator() { cx_.launcher.launch("Calc"); }

void WeighingSession::printTicket(int variant) {
    if (!ports_.tickets) {
        cx_.ui.message("  TRUCK SCALE SOFTWARE", "THIS FUNCTION IS NOT INSTALLED !", ports::MsgKind::Info);
        return;
    }
    selectWdata();
    ports_.tickets->print(variant);
    selectWdata();
    PRODISP();
}

}  // namespace weighing
