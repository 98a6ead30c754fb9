/*
 * Builds the report figures of one weighing record. reportDecimals reads the decimal settings once
 * per run, and the constructor looks up the input fields' numbers once. Each compute call then
 * fills a weighing::CalcInput from the current record, with the net weight always counted, and
 * hands it to weighing::deriveFigures. publishRecordValues turns the resulting Figures into the
 * runtime variables that the format's expressions read, so it must follow compute for each record
 * before its sections are printed.
 */
#include "reports/RecordValues.h"

#include <utility>

#include "xbase/Numbers.h"

namespace reports {

Decimals reportDecimals(const core::Context& cx) {
    auto read = [&](const char* var, int fallback) {
        std::string t = cx.variableText(var);
        // An unset variable keeps the fallback; otherwise the cast truncates the number toward
        // zero.
        return t.empty() ? fallback : static_cast<int>(xbase::textToNumber(t));
    };
    return Decimals{read("CUNITDEC", 3), read("CAMTDEC", 2), read("CAMVATDEC", 2)};
}

RecordValues::RecordValues(const store::Table& w, Decimals decimals)
    : dec_(decimals),
      w1_(w.fieldIndex("W1")),
      w2_(w.fieldIndex("W2")),
      adjW1_(w.fieldIndex("ADJ_W1")),
      rate_(w.fieldIndex("RATE")),
      adjW2_(w.fieldIndex("ADJ_W2")),
      factor_(w.fieldIndex("FACTOR")),
      price_(w.fieldIndex("PRICE")),
      vatCase_(w.fieldIndex("VATCASE")),
      vatR_(w.fieldIndex("VAT_R")),
      adjM_(w.fieldIndex("ADJ_M")) {}

weighing::Figures RecordValues::compute(xbase::Runtime& rt, store::Table& w) const {
    weighing::CalcInput in;
    in.w1 = w.get(w1_);
    in.w2 = w.get(w2_);
    // Fixed on for every report record, unlike the weighing screen's input, so nNet always takes
    // part in the derived figures.
    in.netCounts = true;
    in.adjW1 = w.get(adjW1_);
    in.rate = w.get(rate_);
    in.adjW2 = w.get(adjW2_);
    // FACTOR and VATCASE go in as the field's raw stored text, not as evaluated values.
    in.factor = std::string(w.raw(factor_));
    in.price = w.get(price_);
    in.vatCase = std::string(w.raw(vatCase_));
    in.vatRate = w.get(vatR_);
    in.adjM = w.get(adjM_);
    in.unitDec = dec_.unit;
    in.amtDec = dec_.amount;
    in.amVatDec = dec_.tax;
    return weighing::deriveFigures(rt, in);
}

void publishRecordValues(xbase::Runtime& rt, const weighing::Figures& f) {
    using F = weighing::Figures;
    static const std::pair<const char*, xbase::Value F::*> kNames[] = {
        {"nNet", &F::net},     {"nUnit", &F::unit},   {"nQty", &F::qty},      {"nAmount", &F::amount},
        {"nTotal", &F::total}, {"nAmVat", &F::amvat}, {"nGTotal", &F::gtotal}};
    // Each table entry pairs a variable name with a member pointer, and f.*figure reads that
    // member of the Figures.
    for (const auto& [name, figure] : kNames) rt.set(name, f.*figure);
}

}  // namespace reports
