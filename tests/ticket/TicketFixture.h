#pragma once
// A site with its tables, the weighing and audit tables open as the weighing screen has
// them, a logged-in clerk, and print jobs kept on recording canvases: what the tests of
// ticket printing start from.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "SiteUsers.h"
#include "TestContext.h"
#include "core/Rights.h"
#include "ports/RecordingCanvas.h"
#include "store/TableHelpers.h"
#include "weighing/Calculation.h"
#include "xbase/Dates.h"

namespace tickettest {

using xbase::Value;
using Fields = std::initializer_list<std::pair<const char*, Value>>;

using testsupport::rightsWith;

class TicketFixture : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;
    ports::RecordingPrinting printing;

    void SetUp() override {
        logIn("CLERK", rightsWith({1}));
        cx.setText("CPRINTER", "Y");
        openTables();
    }

    void logIn(const std::string& user, const std::string& rights) {
        cx.setText("CUSER", user);
        cx.setText("CSTAFF", "SHIFT CLERK");
        cx.setText("CTRUSTEE", rights);
    }

    // Audit and WData, as the weighing screen opens them; WData selected.
    void openTables() {
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "Audit", "dtos(date)+time", false, "Audit", "Audit"));
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "WData", "stat+truck", false, "WData", "WData"));
    }

    store::Table& wdata() {
        EXPECT_TRUE(cx.areas().select("WData"));
        return cx.areas().current();
    }

    // Appends a transaction (status "1" unless given) and leaves WData on it, selected.
    std::uint32_t addTransaction(Fields fields) {
        store::Table& w = wdata();
        store::HelperContext hc = cx.helpers();
        EXPECT_TRUE(store::ADD_REC(hc, 0));
        w.put("STAT", Value::text("1"));
        w.put("TRUCK", Value::text("70-1234"));
        w.put("CARTYPE", Value::text("6W"));
        w.put("TICKET1", Value::text("0000000123"));
        w.put("DAYIN", Value::date(xbase::dateFromYmd(2024, 3, 5)));
        w.put("TMIN", Value::text("08:15:00"));
        w.put("W1", Value::integer(31000, 6));
        for (const auto& [name, v] : fields) w.put(name, v);
        w.commit();
        w.unlock();
        return w.recno();
    }

    // The figures of a two-step weighing (31,000 in, 12,500 out, 500 kg off the first
    // weight, 2 units a tonne at 250 plus 7% VAT) in the working variables a ticket prints.
    void publishExampleFigures() {
        weighing::CalcInput in;
        in.w1 = Value::integer(31000);
        in.w2 = Value::integer(12500);
        in.netCounts = true;
        in.adjW1 = Value::integer(-500);
        in.rate = Value::integer(1000);
        in.factor = "2";
        in.price = Value::integer(250);
        in.vatCase = "Y";
        in.vatRate = Value::integer(7);
        weighing::publishFigures(cx.rt(), weighing::deriveFigures(cx.rt(), in));
    }

    // A script file in the table folder, lines joined with CR LF as sites keep them.
    void script(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        testsupport::TempDir::write(site.folder() + name, text);
    }

    double number(const char* field) { return wdata().get(field).num(); }

    // The audit records as "description|old|new|ticket|staff", trailing blanks removed.
    std::vector<std::string> auditLines() {
        std::vector<std::string> out;
        int area = cx.areas().areaOf("Audit");
        store::Table* a = cx.areas().table(area);
        if (!a) return out;
        auto field = [&](const char* f) {
            std::string s(a->raw(a->fieldIndex(f)));
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        };
        int order = a->order();
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back(field("DESCRIP") + "|" + field("OLDDATA") + "|" + field("NEWDATA") + "|" + field("TICKET") +
                          "|" + field("STAFF"));
        a->setOrder(order);
        return out;
    }
};

}  // namespace tickettest
