#pragma once
// The pricing factor on the screen, the derivation of the figures and the site's condition
// formulas, over the screen values in the working variables: SETFAC, CALFUNC, PSETVAR,
// VARDEFINE and PCOND. The tables are reached by alias: WDATA (its current record is the
// one shown or taken up), Product and Cartype (positioned by the code checks).
#include "core/Context.h"
#include "weighing/Formulas.h"

namespace weighing {

class Conditions {
public:
    Conditions(core::Context& cx, Formulas& formulas) : cx_(cx), formulas_(formulas) {}

    // The price and rate captions CSSAY1 and CSSAY2 for a pricing factor.
    static void captions(core::Context& cx, std::string_view factor);

    // Applies the pricing factor: captions, default price from the positioned product,
    // rate. Returns true.
    bool SETFAC();
    // Pricing factor := FACTOR of the current Cartype record. Returns true.
    bool CALFUNC();
    // Derives the figures from the screen values (with the price formula during an entry)
    // and copies them to the screen. Returns true.
    bool PSETVAR();
    // CVAR1..CVAR5 from the Value1..Value5 formulas.
    void VARDEFINE();
    // The condition pass asked by the field of level 0..6. Returns true.
    bool PCOND(int level);

private:
    int step() const;
    core::Context& cx_;
    Formulas& formulas_;
};

}  // namespace weighing
