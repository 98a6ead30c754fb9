/*
 * Keeps the pricing values in the runtime's working variables consistent with each other. SETFAC
 * and CALFUNC set the factor, price and rate; PSETVAR derives the figures and writes them both to
 * the published names and to the screen's variables; PCOND runs the site's condition formulas,
 * deriving the figures again after each one that runs. A table that is not open reads as NIL, and
 * a missing number as 0.
 */
#include "weighing/Conditions.h"

#include <string>

#include "weighing/Calculation.h"
#include "weighing/ScreenValues.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

namespace {

std::string trimmed(const Value& v) { return v.isText() ? std::string(xbase::trimBlanks(v.str())) : std::string(); }

store::Table* tableOf(core::Context& cx, std::string_view alias) {
    int area = cx.areas().areaOf(alias);
    return area ? cx.areas().table(area) : nullptr;
}

// A field of the current record of a table, NIL when the table is not open.
Value fieldOf(core::Context& cx, std::string_view alias, std::string_view field) {
    store::Table* t = tableOf(cx, alias);
    if (!t || t->fieldIndex(field) < 0) return {};
    return t->get(field);
}

Value numberOr0(const Value& v) { return v.isNumber() ? v : Value::integer(0); }

bool containsDigit(const std::string& digits, char d) { return digits.find(d) != std::string::npos; }

}  // namespace

int Conditions::step() const { return static_cast<int>(cx_.rt().get("NSTEP").num()); }

void Conditions::captions(core::Context& cx, std::string_view factor) {
    std::string f(xbase::trimBlanks(factor));
    // Factor 0 and any unknown value keep the plain captions PRICE and Kg./Kg.; factor 3 names the
    // product's own unit from CUNIT.
    std::string price = "PRICE", rate = "Kg./Kg.";
    if (f == "1") {
        price = "PRICE/Kg.";
    } else if (f == "2") {
        price = "PRICE/TON";
        rate = "Kg./TON";
    } else if (f == "3") {
        price = "PRICE/" + cx.text("CUNIT");
        rate = "Kg./" + cx.text("CUNIT");
    } else if (f == "4") {
        price = "PRICE/TRIP";
    }
    cx.setText("CSSAY1", price);
    cx.setText("CSSAY2", rate);
}

bool Conditions::SETFAC() {
    xbase::Runtime& rt = cx_.rt();
    std::string factor = trimmed(rt.get("CSAY03"));
    captions(cx_, factor);
    static const char* const kPriceField[] = {"PRICE_K", "PRICE_T", "PRICE_Q", "PRICE_C"};
    // Factors 1 to 4 pick PRICE_K, PRICE_T, PRICE_Q or PRICE_C by index factor minus 1, so "3"
    // reads PRICE_Q.
    if (factor.size() == 1 && factor[0] >= '1' && factor[0] <= '4') {
        int k = factor[0] - '1';
        const Value& price = rt.get("CSAY16");
        Value stored = fieldOf(cx_, "WDATA", "PRODUCT");
        // A price already on the screen is kept only while it is nonzero and the product shown
        // still matches WDATA's stored product; otherwise the product's list price replaces it.
        bool otherProduct = !stored.isText() || stored.str() != rt.get("CSAY06").str();
        if (!price.isNumber() || price.num() == 0 || otherProduct)
            rt.set("CSAY16", numberOr0(fieldOf(cx_, "Product", kPriceField[k])));
    } else {
        rt.set("CSAY16", Value::integer(0));
    }
    // The rate is kilograms per pricing unit: 1000 per ton for factor 2, the product's RATE for
    // factor 3, and 1 otherwise, so dividing leaves the weight unchanged.
    if (factor == "2")
        rt.set("CSAY17", Value::integer(1000));
    else if (factor == "3")
        rt.set("CSAY17", numberOr0(fieldOf(cx_, "Product", "RATE")));
    else
        rt.set("CSAY17", Value::integer(1));
    return true;
}

bool Conditions::CALFUNC() {
    Value f = fieldOf(cx_, "Cartype", "FACTOR");
    cx_.rt().set("CSAY03", Value::text(xbase::padTo(f.isText() ? f.str() : std::string(), 1)));
    return true;
}

bool Conditions::PSETVAR() {
    xbase::Runtime& rt = cx_.rt();
    int nstep = step();
    // During an entry a CPRICE formula overrides the price; SETFAC runs first so that the captions
    // and rate match the factor the formula sees.
    if (nstep != 0 && formulas_.has("CPRICE")) {
        SETFAC();
        rt.set("CSAY16", formulas_.evalAs("CPRICE", 'N'));
    }
    CalcInput in;
    in.w1 = rt.get("CSAY22");
    in.w2 = rt.get("CSAY26");
    Value stat = fieldOf(cx_, "WDATA", "STAT");
    // Net weight counts for a completed record (STAT "2") or steps 2 and 4.
    in.netCounts = (stat.isText() && stat.str() == "2") || nstep == 2 || nstep == 4;
    in.adjW1 = rt.get("CSAY28");
    in.rate = rt.get("CSAY17");
    in.adjW2 = rt.get("CSAY30");
    in.factor = rt.get("CSAY03").isText() ? rt.get("CSAY03").str() : std::string();
    in.price = rt.get("CSAY16");
    in.vatCase = rt.get("CSAY05").isText() ? rt.get("CSAY05").str() : std::string();
    in.vatRate = rt.get("CSAY18");
    in.adjM = rt.get("CSAY33");
    in.unitDec = static_cast<int>(rt.get("CUNITDEC").num());
    in.amtDec = static_cast<int>(rt.get("CAMTDEC").num());
    in.amVatDec = static_cast<int>(rt.get("CAMVATDEC").num());
    Figures f = deriveFigures(rt, in);
    publishFigures(rt, f);
    rt.set(kNet, f.net);
    rt.set(kUnit, f.unit);
    rt.set(kQty, f.qty);
    rt.set(kAmount, f.amount);
    rt.set(kTotal, f.total);
    rt.set(kAmVat, f.amvat);
    rt.set(kGTotal, f.gtotal);
    return true;
}

void Conditions::VARDEFINE() {
    xbase::Runtime& rt = cx_.rt();
    for (int i = 1; i <= 5; ++i) rt.set("CVAR" + std::to_string(i), Value::integer(0));
    for (int i = 1; i <= 5; ++i) {
        std::string formula = "CPVAR" + std::to_string(i);
        if (formulas_.has(formula)) rt.set("CVAR" + std::to_string(i), formulas_.eval(formula));
    }
}

bool Conditions::PCOND(int level) {
    TS_PROCEDURE(cx_.procedures(), "PCOND");
    xbase::Runtime& rt = cx_.rt();
    VARDEFINE();
    PSETVAR();
    std::string valid = cx_.text("CCONDV");
    for (int r = 1; r <= 3; ++r) {
        std::string formula = "CCOND" + std::to_string(r);
        // Condition r runs when the calling level is below r or when CCONDV does not list r; level
        // 1 with CCONDV "1" skips condition 1 but runs 2 and 3.
        if (formulas_.has(formula) && (level < r || !containsDigit(valid, static_cast<char>('0' + r)))) {
            Value v = formulas_.evalAs(formula, 'C');
            // Results are padded to 20 characters for the remark variables, and the figures are
            // derived again so that the next condition sees them.
            rt.set(r == 1 ? "CSAY08" : r == 2 ? "CSAY09" : "CSAY10", Value::text(xbase::padTo(v.str(), 20)));
            PSETVAR();
        }
    }
    static const char* const kAdj[] = {"CSAY28", "CSAY30", "CSAY33"};
    for (int a = 0; a < 3; ++a) {
        std::string formula = "CCOND" + std::to_string(4 + a);
        // Conditions 4 to 6 run only for levels below their own, so leaving adjustment 2 (level 5)
        // runs only condition 6.
        if (level < 4 + a && formulas_.has(formula)) {
            rt.set(kAdj[a], formulas_.evalAs(formula, 'N'));
            PSETVAR();
        }
    }
    // A last derivation, so that the figures are current even when no condition ran.
    PSETVAR();
    return true;
}

}  // namespace weighing
