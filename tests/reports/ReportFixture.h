#pragma once
// A site with every table, a few codes, a logged-in user with every right and print jobs
// kept on recording canvases: what the report tests start from. Transactions are added
// completed unless a test says otherwise, one ticket number after the other.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestContext.h"
#include "core/Rights.h"
#include "ports/RecordingCanvas.h"
#include "reports/Selection.h"
#include "reports/WeighingReport.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace reportstest {

using xbase::Value;
using Fields = std::initializer_list<std::pair<const char*, Value>>;

inline std::int32_t day(int y, int m, int d) { return xbase::dateFromYmd(y, m, d); }

class ReportFixture : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;
    ports::RecordingPrinting printing;
    int tickets = 0;

    ReportFixture() {
        site.clock.t.jdn = day(2024, 3, 5);
        site.clock.t.secondsOfDay = 10 * 3600 + 11 * 60 + 12;
        add("Userlist", {{"CODE", Value::text("ADMIN")},
                         {"NAME", Value::text("ADMINISTRATOR")},
                         {"TRUSTEE", Value::text(core::allRights())}});
        add("Cartype", {{"CODE", Value::text("T01")}, {"NAME", Value::text("TEN WHEEL")}});
        add("Cartype", {{"CODE", Value::text("T02")}, {"NAME", Value::text("TRAILER")}});
        add("Company", {{"CODE", Value::text("C01")}, {"NAME", Value::text("FIRST COMPANY")}});
        add("Company", {{"CODE", Value::text("C02")}, {"NAME", Value::text("SECOND COMPANY")}});
        add("Company", {{"CODE", Value::text("C03")}, {"NAME", Value::text("THIRD COMPANY")}});
        add("Product", {{"CODE", Value::text("P01")}, {"NAME", Value::text("SAND")}});
        add("Product", {{"CODE", Value::text("P02")}, {"NAME", Value::text("GRAVEL")}});
        add("Subcon", {{"CODE", Value::text("S01")}, {"NAME", Value::text("GROUP ONE")}});
        add("Subcon", {{"CODE", Value::text("S02")}, {"NAME", Value::text("GROUP TWO")}});
        add("Replist", {{"CODE", Value::text("BYCOMP")}, {"NAME", Value::text("WEIGHING BY COMPANY")}});
        cx.setText("CUSER", "ADMIN");
        cx.setText("CTRUSTEE", core::allRights());
        cx.setText("CHLINE", "TEST WEIGHBRIDGE CO., LTD.");
    }

    // Appends a record to a site table with its index files kept up to date.
    void add(const std::string& table, Fields fields) {
        const store::TableSchema* s = store::findSchema(table);
        auto t = store::Table::open(site.folder() + s->name, store::OpenMode{false, false});
        for (const auto& ix : s->indexes) t->addIndex(site.folder() + ix.file);
        t->append();
        for (const auto& [name, v] : fields) t->put(name, v);
        t->close();
    }

    // A completed two-step weighing of 31,000 in and 12,500 out on 5 March 2024, priced
    // by the ton at 250 plus 7% VAT, with the next ticket numbers; `fields` override.
    void addTransaction(Fields fields) {
        char number[16];
        std::snprintf(number, sizeof number, "%010d", ++tickets);
        const std::string t(number);
        std::vector<std::pair<const char*, Value>> all = {{"STAT", Value::text("2")},
                                                          {"TRUCK", Value::text("70-1234")},
                                                          {"CARTYPE", Value::text("T01")},
                                                          {"COMPANY", Value::text("C01")},
                                                          {"PRODUCT", Value::text("P01")},
                                                          {"SUBCON", Value::text("S01")},
                                                          {"FACTOR", Value::text("2")},
                                                          {"VATCASE", Value::text("Y")},
                                                          {"PRICE", Value::number(250, 7, 4)},
                                                          {"RATE", Value::number(1000, 6, 3)},
                                                          {"VAT_R", Value::number(7, 7, 2)},
                                                          {"TICKET1", Value::text(t)},
                                                          {"DAYIN", Value::date(day(2024, 3, 5))},
                                                          {"TMIN", Value::text("08:00:00")},
                                                          {"W1", Value::integer(31000, 6)},
                                                          {"TICKET2", Value::text(t)},
                                                          {"DAYOUT", Value::date(day(2024, 3, 5))},
                                                          {"TMOUT", Value::text("09:00:00")},
                                                          {"W2", Value::integer(12500, 6)},
                                                          {"STAFF", Value::text("ADMIN")}};
        for (const auto& f : fields) all.push_back(f);
        auto w = openWData();
        w->append();
        for (const auto& [name, v] : all) w->put(name, v);
        w->close();
    }

    // The weighing table with its index files kept up to date, for adding many records.
    std::unique_ptr<store::Table> openWData() {
        const store::TableSchema* s = store::findSchema("WData");
        auto w = store::Table::open(site.folder() + s->name, store::OpenMode{false, false});
        for (const auto& ix : s->indexes) w->addIndex(site.folder() + ix.file);
        return w;
    }

    // A format file in the table folder, lines joined with CR LF.
    void format(const std::string& code, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        testsupport::TempDir::write(site.folder() + code + ".txt", text);
    }

    // The dialog's tables open and its defaults, with `code` and the dates given.
    reports::Selection selection(const std::string& code, std::int32_t from = day(2024, 1, 1),
                                 std::int32_t to = day(2024, 12, 31)) {
        EXPECT_TRUE(reports::openReportTables(cx));
        reports::Selection s = reports::defaultSelection(cx);
        s.cRepNam = xbase::padTo(code, 8);
        s.dDayBeg = from;
        s.dDayEnd = to;
        return s;
    }

    reports::ReportOutcome run(const reports::Selection& s, const reports::ReportOptions& o = {}) {
        return reports::startReport(cx, printing, s, o);
    }

    // The rows of the report data table in its order, the fields joined by '|' with
    // trailing blanks removed.
    std::vector<std::string> data(std::initializer_list<const char*> fields) {
        std::vector<std::string> out;
        store::Table* d = cx.areas().table(cx.areas().areaOf("RepData"));
        if (!d) return out;
        for (d->goTop(); !d->eof(); d->skip()) {
            std::string row;
            for (const char* f : fields) {
                if (!row.empty()) row += '|';
                row += xbase::trimTrailing(d->raw(d->fieldIndex(f)));
            }
            out.push_back(row);
        }
        return out;
    }

    // The texts drawn on a page of the last job, in drawing order.
    std::vector<std::string> texts(size_t page = 0) {
        std::vector<std::string> out;
        const ports::RecordingCanvas* c = printing.last();
        if (!c || page >= c->pages.size()) return out;
        for (const auto& op : c->pages[page].ops)
            if (op.kind == ports::CanvasOp::Kind::Text) out.push_back(op.bytes);
        return out;
    }
    // The texts of every page of the last job, in drawing order.
    std::vector<std::string> allTexts() {
        std::vector<std::string> out;
        if (const ports::RecordingCanvas* c = printing.last())
            for (size_t page = 0; page < c->pages.size(); ++page)
                for (const std::string& t : texts(page)) out.push_back(t);
        return out;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : site.ui.shown) out.push_back(m.text);
        return out;
    }
};

}  // namespace reportstest
