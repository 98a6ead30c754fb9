// The computed values of the report against the weighing screen: each case is a stored
// transaction; the report data table's figures and the figures the weighing screen shows
// for the same record must both be the expected ones, to the last decimal.
#include <cmath>
#include <map>

#include "ReportFixture.h"
#include "reports/RecordValues.h"
#include "reports/ReportData.h"
#include "weighing/WeighingSession.h"

namespace reportstest {
namespace {

// One stored transaction: its weights, rate, factor, price, tax case and rate, and the seven
// figures both sides must show.
struct Case {
    const char* what;
    double w1, w2, adjW1, rate, adjW2;
    const char* factor;
    double price;
    const char* vatCase;
    double vatR, adjM;
    // net, unit, qty, amount, total, tax, grand total
    double expect[7];
};

// The unit, amount and tax decimal counts, set as CUNITDEC, CAMTDEC and CAMVATDEC before their
// cases are stored.
struct Decimals {
    int unit, amount, tax;
    std::vector<Case> cases;
};

// Field names in the order of `Case::expect`; the same names are read from the RepData records and
// from the runtime after each screen move.
const char* const kFigures[7] = {"NET", "UNIT", "QTY", "AMOUNT", "TOTAL", "AMVAT", "GTOTAL"};

// For the first case: net 31000-12500 = 18500; unit (18500-500)/1000 = 18; amount 18×250 = 4500;
// 7% added tax 315, grand 4815. With tax included, the 4500 splits into 4205.61 + 294.39. With 0
// decimals, 18.5 rounds to 19, so the amount is 4750.
const std::vector<Decimals> kTable = {
    {3,
     2,
     2,
     {
         {"tax added", 31000, 12500, -500, 1000, 0, "2", 250, "Y", 7, 0, {18500, 18, 18, 4500, 4500, 315, 4815}},
         {"tax included",
          31000,
          12500,
          -500,
          1000,
          0,
          "2",
          250,
          "N",
          7,
          0,
          {18500, 18, 18, 4500, 4205.61, 294.39, 4500}},
         {"rate 0: units unrounded",
          31000,
          12500,
          0.25,
          0,
          1.5,
          "1",
          2,
          "Y",
          7,
          0,
          {18500, 18500.25, 18501.75, 37003.5, 37003.5, 2590.25, 39593.75}},
         {"per trip", 31000, 12500, 0, 1, 0, "4", 1500, "Y", 7, 100, {18500, 18500, 18500, 1500, 1600, 112, 1712}},
         {"no price, tax included",
          31000,
          12500,
          0,
          1,
          0,
          "0",
          300,
          "N",
          7,
          50,
          {18500, 18500, 18500, 0, 46.73, 3.27, 50}},
         {"tax rate 0 taken as added, weights reversed",
          12500,
          31000,
          0,
          1000,
          0,
          "2",
          100,
          "N",
          0,
          0,
          {18500, 18.5, 18.5, 1850, 1850, 0, 1850}},
         {"per unit of the product's rate",
          2000,
          1000,
          0,
          1.5,
          0,
          "3",
          520,
          "Y",
          7,
          0,
          {1000, 666.667, 666.667, 346666.84, 346666.84, 24266.68, 370933.52}},
     }},
    {0,
     0,
     1,
     {
         {"units rounded half away from zero",
          31000,
          12500,
          0,
          1000,
          0,
          "2",
          250,
          "Y",
          7,
          0,
          {18500, 19, 19, 4750, 4750, 332.5, 5082.5}},
         {"amount rounded to whole baht",
          1234,
          0,
          0,
          1000,
          0,
          "2",
          333,
          "N",
          7,
          0,
          {1234, 1, 1, 333, 311.2, 21.8, 333}},
     }},
};

class RecordValuesTest : public ReportFixture {};

TEST_F(RecordValuesTest, ReportFiguresAreTheWeighingScreensFigures) {
    // `tickets` keeps growing across the groups, so the second group's transactions are stored
    // after the first group's.
    for (const Decimals& d : kTable) {
        SCOPED_TRACE("decimals " + std::to_string(d.unit) + "/" + std::to_string(d.amount) + "/" +
                     std::to_string(d.tax));
        cx.rt().set("CUNITDEC", Value::integer(d.unit));
        cx.rt().set("CAMTDEC", Value::integer(d.amount));
        cx.rt().set("CAMVATDEC", Value::integer(d.tax));
        // `first` is this group's first ticket number; the group's cases are looked up from it,
        // one number per case.
        const int first = tickets + 1;
        for (const Case& c : d.cases)
            addTransaction({{"W1", Value::integer(static_cast<std::int64_t>(c.w1), 6)},
                            {"W2", Value::integer(static_cast<std::int64_t>(c.w2), 6)},
                            {"ADJ_W1", Value::number(c.adjW1, 7, 4)},
                            {"RATE", Value::number(c.rate, 6, 3)},
                            {"ADJ_W2", Value::number(c.adjW2, 7, 4)},
                            {"FACTOR", Value::text(c.factor)},
                            {"PRICE", Value::number(c.price, 7, 4)},
                            {"VATCASE", Value::text(c.vatCase)},
                            {"VAT_R", Value::number(c.vatR, 7, 2)},
                            {"ADJ_M", Value::number(c.adjM, 7, 4)}});

        // The report: the figures of every transaction in its data table.
        reports::Selection s = selection("X");
        // Fills RepData from the stored transactions that `s` selects.
        ASSERT_TRUE(reports::openReportData(cx));
        reports::fillReportData(cx, s, {});
        std::map<std::string, std::vector<double>> report;
        store::Table& t = *cx.areas().table(cx.areas().areaOf("RepData"));
        for (t.goTop(); !t.eof(); t.skip()) {
            std::vector<double> f;
            for (const char* name : kFigures) f.push_back(t.get(name).num());
            // The report's figures are keyed by TICKET1, so later cases never overwrite earlier
            // ones.
            report[t.get("TICKET1").str()] = f;
        }
        // All work areas are closed before the weighing session opens its own tables.
        cx.areas().closeAll();

        // The weighing screen: every record shown in turn.
        weighing::WeighingSession screen(cx, weighing::WeighingPorts{});
        ASSERT_TRUE(screen.open());
        std::map<std::string, std::vector<double>> shown;
        screen.PROTOP();
        // The loop visits as many records as have been stored so far, earlier groups included, but
        // only this group's cases are checked below.
        for (size_t i = 0; i < static_cast<size_t>(tickets); ++i) {
            std::vector<double> f;
            for (const char* name : kFigures) f.push_back(cx.rt().get(name).num());
            // Keyed by the CSAY19 screen text, which must equal the ticket number for the lookups
            // below to find the record.
            shown[cx.text("CSAY19")] = f;
            screen.PRONEXT();
        }
        screen.close();

        for (size_t i = 0; i < d.cases.size(); ++i) {
            const Case& c = d.cases[i];
            char ticket[16];
            // Tickets are ten digits with leading zeros; ticket 3 is "0000000003".
            std::snprintf(ticket, sizeof ticket, "%010d", first + static_cast<int>(i));
            ASSERT_TRUE(report.count(ticket)) << c.what;
            ASSERT_TRUE(shown.count(ticket)) << c.what;
            for (int k = 0; k < 7; ++k) {
                // A tolerance of 1e-9 means each figure must match to its last decimal.
                EXPECT_NEAR(report[ticket][static_cast<size_t>(k)], c.expect[k], 1e-9)
                    << c.what << ": report " << kFigures[k];
                EXPECT_NEAR(shown[ticket][static_cast<size_t>(k)], c.expect[k], 1e-9)
                    << c.what << ": screen " << kFigures[k];
            }
        }
    }
}

// A figure too wide for its field in the report data table keeps fewer decimals rather
// than stopping the report; the number itself stays right.
TEST_F(RecordValuesTest, AFigureTooWideForItsFieldKeepsFewerDecimals) {
    // (5000-60000 in weights, net 55000) plus ADJ_W1 60000 is 115000, over a rate of 0.001 that is
    // 115000000 units, too wide for the field at three decimals.
    addTransaction({{"W1", Value::integer(60000, 6)},
                    {"W2", Value::integer(5000, 6)},
                    {"ADJ_W1", Value::number(60000, 7, 4)},
                    {"RATE", Value::number(0.001, 6, 3)},
                    {"FACTOR", Value::text("0")}});
    reports::Selection s = selection("X");
    ASSERT_TRUE(reports::openReportData(cx));
    reports::fillReportData(cx, s, {});
    // The stored UNIT and QTY hold two decimals instead of three.
    EXPECT_EQ(data({"UNIT", "QTY"}), (std::vector<std::string>{"115000000.00|115000000.00"}));
    store::Table& t = *cx.areas().table(cx.areas().areaOf("RepData"));
    t.goTop();
    // The value read back is still exactly 115000000.
    EXPECT_EQ(t.get("UNIT").num(), 115000000.0);
}

}  // namespace
}  // namespace reportstest
