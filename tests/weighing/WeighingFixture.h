#pragma once
// A temporary site with every table, a few codes and trucks, and a weighing session over
// recording ports whose weight reading, pick list and lists answer from scripts.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "TestContext.h"
#include "core/Rights.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "ui/RecordList.h"
#include "weighing/WeighingSession.h"

namespace weighing::testing {

using xbase::Value;
using Fields = std::initializer_list<std::pair<const char*, Value>>;

struct ScriptedReader : WeightReader {
    std::deque<ReadResult> results;
    std::vector<int> rows;
    std::function<void()> during;  // what the reading does meanwhile (a dialog of its own)
    ReadResult READW(int row) override {
        rows.push_back(row);
        if (during) during();
        if (results.empty()) return {};
        ReadResult r = results.front();
        results.pop_front();
        return r;
    }
};

struct ScriptedCodeScreens : CodePicker {
    std::deque<std::optional<std::string>> answers;
    std::vector<std::pair<int, std::string>> asked;
    std::optional<std::string> pick(int tableNo, std::string_view typed) override {
        asked.emplace_back(tableNo, std::string(typed));
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Walks the list of trucks in process as a clerk would, down to the first row whose truck
// begins with `truck`, and selects it (none such: closes without a choice). Keeps the
// trucks of the rows it passed and the list's headings.
struct ScriptedInProcess : InProcessPicker {
    std::string truck;
    int shown = 0;
    std::vector<std::string> passed;
    std::vector<std::string> headings;
    bool pick(ui::RecordList& list) override {
        ++shown;
        headings.clear();
        for (const auto& c : list.columns()) headings.push_back(c.heading);
        passed.clear();
        while (list.rowPos() >= 0) {
            const std::string& t = list.visible()[static_cast<std::size_t>(list.rowPos())].cells[1];
            passed.push_back(t);
            if (t.rfind(truck, 0) == 0) return true;
            const std::uint32_t before = list.table().recno();
            list.down();
            if (list.table().recno() == before) break;
        }
        return false;
    }
};

// The search dialog: find-next with each text in order, as the text field is left, then
// an optional move of the list (TOP, BOTTOM, a row) before it closes.
struct ScriptedSearch : SearchDialog {
    std::vector<std::string> texts;
    std::function<void(ui::RecordList&)> then;
    std::vector<std::string> headings;
    void run(WeighingSession& s, ui::RecordList& list) override {
        headings.clear();
        for (const auto& c : list.columns()) headings.push_back(c.heading);
        for (const auto& t : texts) {
            s.PROCSEEKS(t);
            list.refresh();
        }
        if (then) then(list);
    }
};

class WeighingTest : public ::testing::Test {
protected:
    WeighingTest() : site(true) {
        const std::string f = site.folder();
        add("consec", {{"CODE", Value::text("1")}});
        add("consec", {{"CODE", Value::text("1")}});
        add("Cartype", {{"CODE", Value::text("T01")},
                        {"NAME", Value::text("TEN WHEEL")},
                        {"QIN", Value::integer(500, 10)},
                        {"QOUT", Value::integer(700, 10)},
                        {"FACTOR", Value::text("2")}});
        add("Cartype", {{"CODE", Value::text("T02")},
                        {"NAME", Value::text("TRAILER")},
                        {"QIN", Value::integer(1, 10)},
                        {"QOUT", Value::integer(1, 10)},
                        {"FACTOR", Value::text("1")}});
        add("Company", {{"CODE", Value::text("C01")}, {"NAME", Value::text("FIRST COMPANY")}});
        add("Company", {{"CODE", Value::text("C02")}, {"NAME", Value::text("SECOND COMPANY")}});
        add("Product", {{"CODE", Value::text("P01")},
                        {"NAME", Value::text("SAND")},
                        {"RATE", Value::number(1.5, 10, 3)},
                        {"PRICE_K", Value::number(0.35, 10, 3)},
                        {"PRICE_T", Value::number(250, 10, 3)},
                        {"PRICE_Q", Value::number(520, 10, 3)},
                        {"PRICE_C", Value::number(1500, 10, 3)}});
        add("Product",
            {{"CODE", Value::text("P02")}, {"NAME", Value::text("GRAVEL")}, {"PRICE_T", Value::number(420, 10, 3)}});
        add("Subcon", {{"CODE", Value::text("S01")}, {"NAME", Value::text("GROUP ONE")}});
        add("TruckDT", {{"CODE", Value::text("70-1234")},
                        {"NAME", Value::text("KNOWN TRUCK")},
                        {"WEIGHT", Value::integer(12500, 10)}});
        add("Userlist", {{"CODE", Value::text("ADMIN")}, {"NAME", Value::text("ADMINISTRATOR")}});
        cx().setText("CUSER", "ADMIN");
        cx().setText("CTRUSTEE", core::allRights());
        cx().setText("CSOUND", "N");
        ports.weights = &reader;
        ports.codes = &picker;
        ports.inProcess = &inProcess;
        ports.search = &search;
    }

    core::Context& cx() { return site.cx; }

    // Appends a record to a site table with its index files kept up to date.
    void add(const std::string& table, Fields fields) {
        const store::TableSchema* s = store::findSchema(table);
        store::OpenMode m;
        m.shared = false;
        auto t = store::Table::open(site.folder() + s->name, m);
        for (const auto& ix : s->indexes) t->addIndex(site.folder() + ix.file);
        t->append();
        for (const auto& [name, v] : fields) t->put(name, v);
        t->close();
    }

    WeighingSession& session() {
        if (!s_) {
            s_ = std::make_unique<WeighingSession>(cx(), ports);
            EXPECT_TRUE(s_->open());
        }
        return *s_;
    }
    void reopen() {
        s_.reset();
        session();
    }

    // Types into a field and leaves it; the check's answer.
    bool type(Field f, const std::string& text) {
        session().setFieldText(f, text);
        return session().fieldExit(f);
    }
    void weigh(int row, std::int64_t kg, int scale = 1) {
        reader.results.push_back(ReadResult{kg, scale});
        session().READW(row);
    }

    // A two-step weigh-in of a truck with all codes, saved.
    void weighIn(const std::string& truck, std::int64_t kg) {
        session().PROADD(Step::WeighOut);
        ASSERT_TRUE(type(Field::Truck, truck));
        ASSERT_EQ(session().step(), Step::WeighIn);
        ASSERT_TRUE(type(Field::Type, "T01"));
        ASSERT_TRUE(type(Field::Company, "C01"));
        ASSERT_TRUE(type(Field::Product, "P01"));
        ASSERT_TRUE(type(Field::Subcon, "S01"));
        weigh(1, kg);
        ASSERT_TRUE(session().PROGETU());
    }

    // A truck weighed in and out, saved.
    void complete(const std::string& truck, std::int64_t in, std::int64_t out) {
        weighIn(truck, in);
        session().PROADD(Step::WeighOut);
        ASSERT_TRUE(type(Field::Truck, truck));
        weigh(2, out);
        ASSERT_TRUE(session().PROGETU());
    }

    // Three trucks weighed in (90-0001, 70-1234, 80-9999), then 80-9999 weighed out:
    // two trucks left in process around a completed one.
    void twoInProcessOneCompleted() {
        weighIn("90-0001", 15000);
        weighIn("70-1234", 31000);
        weighIn("80-9999", 20000);
        session().PROADD(Step::WeighOut);
        ASSERT_TRUE(type(Field::Truck, "80-9999"));
        weigh(2, 9000);
        ASSERT_TRUE(session().PROGETU());
    }

    std::string var(const char* name) {
        const Value& v = cx().rt().get(name);
        return v.isText() ? v.str() : std::string();
    }
    double num(const char* name) { return cx().rt().get(name).num(); }

    // A field of the WDATA record in process or completed for a truck, read afresh.
    std::unique_ptr<store::Table> openTable(const std::string& name) {
        store::OpenMode m;
        return store::Table::open(site.folder() + name, m);
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : site.ui.shown) out.push_back(m.text);
        return out;
    }

    testsupport::SiteContext site;
    ScriptedReader reader;
    ScriptedCodeScreens picker;
    ScriptedInProcess inProcess;
    ScriptedSearch search;
    WeighingPorts ports;
    std::unique_ptr<WeighingSession> s_;
};

}  // namespace weighing::testing
