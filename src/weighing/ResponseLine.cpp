/*
 * Builds the comma-separated line reported to the scale after a save from the saved WDATA record,
 * and picks the port for it from the weighing's scale code and the default-scale setting.
 */
#include "weighing/ResponseLine.h"

#include "scale/ScaleSettings.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

std::string text(store::Table& w, const char* field) {
    xbase::Value v = w.get(field);
    // A field that is not text contributes an empty string.
    return v.isText() ? v.str() : std::string();
}

// Weights are formatted six wide with no decimals.
std::string weight(store::Table& w, const char* field) { return xbase::formatNumber(w.get(field), 6, 0); }

std::string date(store::Table& w, const char* field) { return xbase::dtoc(w.get(field).jdn(), "dd/mm/yyyy"); }

}  // namespace

std::string responseText(Step step, store::Table& w) {
    const std::string truck(xbase::trimBlanks(text(w, "TRUCK")));
    if (step == Step::WeighIn)
        return "Truck In," + text(w, "TICKET1") + ",Truck No." + truck + ",date:" + date(w, "DAYIN") +
               ",Time:" + text(w, "TMIN") + "," + weight(w, "W1") + "Kg.";
    // Weigh-out and one-step both carry the two ticket numbers with the out date, time and W2;
    // only the leading label differs.
    if (step == Step::WeighOut || step == Step::OneStep)
        return std::string(step == Step::WeighOut ? "Truck Out," : "Truck In&Out,") + text(w, "TICKET1") + "," +
               text(w, "TICKET2") + ",Truck No." + truck + ",date:" + date(w, "DAYOUT") + ",Time:" + text(w, "TMOUT") +
               "," + weight(w, "W2") + "Kg.";
    return {};
}

int responsePort(int scaleCode, const std::string& defaultScale) {
    // The characters '1' to '4' map to ports 1 to 4; any other character gives 0. With
    // defaultScale "23", code 9 gives port 3 and code 0 gives port 2.
    auto port = [](char c) { return c >= '1' && c <= '4' ? c - '0' : 0; };
    if (scaleCode >= 1 && scaleCode <= 4) return scaleCode;
    if (scaleCode == scale::kTwoScalesAdded) return defaultScale.size() > 1 ? port(defaultScale[1]) : 0;
    if (scaleCode == 0) return defaultScale.empty() ? 0 : port(defaultScale[0]);
    return 0;
}

}  // namespace weighing
