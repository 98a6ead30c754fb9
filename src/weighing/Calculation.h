#pragma once
// The derivation of net weight, quantity, amount and tax from the two weights and the
// entered values. The weighing screen derives the figures of the transaction it shows,
// the ticket and the report derive them from a stored record; all use this one function
// so that they agree to the last decimal. Arithmetic and rounding are the expression
// language's own (ROUND halves away from zero, a zero divisor gives 0), so a figure shows
// in a script exactly as the same formula written there would.
#include <string>

#include "xbase/Value.h"

namespace xbase {
class Runtime;
}

namespace weighing {

struct CalcInput {
    xbase::Value w1;  // weight in
    xbase::Value w2;  // weight out
    // The net weight counts only for a completed record or a weigh-out or one-step
    // entry; a weigh-in and a record in process have no net weight yet.
    bool netCounts = false;
    xbase::Value adjW1;    // adjustment 1, kilograms
    xbase::Value rate;     // kilograms per pricing unit
    xbase::Value adjW2;    // adjustment 2, units
    std::string factor;    // pricing factor "0".."4"
    xbase::Value price;    // unit price, or the price per trip with factor "4"
    std::string vatCase;   // "Y": price excludes tax; "N": price includes tax
    xbase::Value vatRate;  // per cent
    xbase::Value adjM;     // adjustment 3, money
    int unitDec = 3;       // CUNITDEC
    int amtDec = 2;        // CAMTDEC
    int amVatDec = 2;      // CAMVATDEC
};

struct Figures {
    xbase::Value net, unit, qty, amount, total, amvat, gtotal;
};

Figures deriveFigures(xbase::Runtime& rt, const CalcInput& in);

// Puts the figures into the working variables NET, UNIT, QTY, AMOUNT, TOTAL, AMVAT and
// GTOTAL, where scripts and formulas read them.
void publishFigures(xbase::Runtime& rt, const Figures& f);

}  // namespace weighing
