#pragma once
// The computed values of a stored transaction for the reports: net weight, units,
// quantity, amount, total, tax and grand total, derived by the weighing screen's own
// derivation (weighing::deriveFigures), always with the net weight counted, so a report
// shows the figures the screen and the ticket show for the same record.
#include "core/Context.h"
#include "store/Table.h"
#include "weighing/Calculation.h"

namespace reports {

// The unit, amount and tax decimals (CUNITDEC, CAMTDEC, CAMVATDEC), read once per run.
struct Decimals {
    int unit = 3, amount = 2, tax = 2;
};
Decimals reportDecimals(const core::Context& cx);

// Field numbers of the inputs in a table with the weighing table's fields, looked up once.
class RecordValues {
public:
    RecordValues(const store::Table& wdata, Decimals decimals);
    // The figures of the current record.
    weighing::Figures compute(xbase::Runtime& rt, store::Table& wdata) const;

private:
    Decimals dec_;
    int w1_, w2_, adjW1_, rate_, adjW2_, factor_, price_, vatCase_, vatR_, adjM_;
};

// The page-layout report's names for the figures: nNet, nUnit, nQty, nAmount, nTotal,
// nAmVat, nGTotal.
void publishRecordValues(xbase::Runtime& rt, const weighing::Figures& f);

}  // namespace reports
