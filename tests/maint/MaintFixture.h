/*
 * Gives file-maintenance tests a site whose backup folder is written to the profile and read back,
 * a clock fixed at 5 March 2024 and ADMIN logged in with every right. ScriptedDialogs answers each
 * maint dialog with values a test put in beforehand and records what it was asked or offered.
 * addWeighing appends complete weighings with rising ticket numbers through openTable, which
 * attaches the schema's indexes, and rows reads the weighing table back with each record's deleted
 * mark. The fixture runs its constructor before each test, so every test starts from this state.
 */
#pragma once
// A site with every table and a backup folder, weighings added field by field, and the
// weighing table read back as rows: what the file-maintenance tests start from.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestContext.h"
#include "core/Rights.h"
#include "maint/MaintDialogs.h"
#include "ports/Profile.h"
#include "store/IndexCheck.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace mainttest {

using xbase::Value;
using Fields = std::initializer_list<std::pair<const char*, Value>>;

// Gives the day number that Value::date and the fixture's clock both take.
inline std::int32_t day(int y, int m, int d) { return xbase::dateFromYmd(y, m, d); }

// Answers the dialogs from what a test put in.
struct ScriptedDialogs final : maint::MaintDialogs {
    // Returned to every askDates call as it is, whatever the prompt and second argument are.
    std::optional<maint::DateRange> dates;
    std::string file;
    // Each file question is recorded in the order it is asked, and the same file answer is
    // returned every time.
    std::vector<maint::FileQuestion> asked;
    std::vector<std::string> notes;  // "title|caption"
    std::optional<maint::DateRange> askDates(std::string_view, std::int32_t) override { return dates; }
    std::string askFile(const maint::FileQuestion& q) override {
        asked.push_back(q);
        return file;
    }
    void note(std::string_view title, std::string_view caption) override {
        notes.push_back(std::string(title) + "|" + std::string(caption));
    }
    // The tables offered and ticked; `choose` changes the ticks (nullopt: CANCEL).
    std::vector<std::string> offered;
    std::vector<bool> offeredTicks;
    // By default the ticks are handed back unchanged, which is an OK with the offered selection; a
    // test can replace this to change the ticks or return nullopt.
    std::function<std::optional<std::vector<bool>>(std::vector<bool>)> choose = [](std::vector<bool> t) {
        return std::optional<std::vector<bool>>(std::move(t));
    };
    // The captions and initial ticks are stored before choose runs, so a test can check what was
    // offered even when it cancels.
    std::optional<std::vector<bool>> chooseTables(std::string_view, const std::vector<std::string>& captions,
                                                  std::vector<bool> ticked) override {
        offered = captions;
        offeredTicks = ticked;
        return choose(std::move(ticked));
    }
};

// One weighing as the tests look at it.
struct Row {
    std::string ticket;
    std::string stat;
    bool deleted;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of rows.
    bool operator==(const Row&) const = default;
};

class MaintFixture : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;
    std::string backupDir;
    // Counts the weighings added; the first call to addWeighing makes it 1.
    int tickets = 0;

    MaintFixture() {
        backupDir = site.folder() + "BACKUP/";
        std::filesystem::create_directories(backupDir);
        // The backup path is written to the profile first and only then read back by
        // site.reread().
        ports::Profile(site.ini).writeString("Path", "BackUp", backupDir);
        site.reread();
        site.clock.t.jdn = day(2024, 3, 5);
        cx.setText("CUSER", "ADMIN");
        // With every right granted, rights checks never stop a maintenance command in these tests.
        cx.setText("CTRUSTEE", core::allRights());
    }

    std::unique_ptr<store::Table> openTable(const std::string& name) {
        const store::TableSchema* s = store::findSchema(name);
        // The table is opened writable and every index of its schema is attached, so records put
        // through it update those indexes too.
        auto t = store::Table::open(site.folder() + s->name, store::OpenMode{false, false});
        for (const auto& ix : s->indexes) t->addIndex(site.folder() + ix.file);
        return t;
    }

    // A completed weighing out on `out` (in the day before) with the next ticket number;
    // `fields` override. Returns its ticket number.
    std::string addWeighing(std::int32_t out, Fields fields = {}, bool deleted = false) {
        char number[16];
        // Pads the counter with zeros to ten digits, so 1 becomes "0000000001".
        std::snprintf(number, sizeof number, "%010d", ++tickets);
        std::vector<std::pair<const char*, Value>> all = {
            {"STAT", Value::text("2")},         {"TRUCK", Value::text("70-1234")}, {"CARTYPE", Value::text("T01")},
            {"COMPANY", Value::text("C01")},    {"PRODUCT", Value::text("P01")},   {"PRICE", Value::number(250, 7, 4)},
            {"TICKET1", Value::text(number)},   {"DAYIN", Value::date(out - 1)},   {"TMIN", Value::text("08:00:00")},
            {"W1", Value::integer(31000, 6)},   {"TICKET2", Value::text(number)},  {"DAYOUT", Value::date(out)},
            {"TMOUT", Value::text("09:00:00")}, {"W2", Value::integer(12500, 6)},  {"STAFF", Value::text("ADMIN")}};
        // Overrides go after the defaults and are put in order, so {"STAT","1"} replaces the
        // default "2".
        for (const auto& f : fields) all.push_back(f);
        auto w = openTable("WData");
        w->append();
        for (const auto& [name, v] : all) w->put(name, v);
        // Marks the record just appended.
        if (deleted) w->deleteRecord();
        w->close();
        return number;
    }

    // Marks the weighing with that weigh-in number deleted.
    void deleteWeighing(const std::string& ticket) {
        auto w = openTable("WData");
        // Walks every record from the top and marks each one whose TICKET1 matches, so duplicates
        // are marked too.
        for (w->setOrder(0), w->goTop(); !w->eof(); w->skip())
            if (w->get("TICKET1").textOrEmpty() == ticket) w->deleteRecord();
        w->close();
    }

    std::vector<Row> rows(const std::string& file = {}) {
        // An empty file argument means the site's WData. No index is attached, and each row
        // carries its deleted mark.
        auto t = store::Table::open(file.empty() ? site.folder() + "WData" : file, store::OpenMode{false, true});
        std::vector<Row> out;
        for (t->goTop(); !t->eof(); t->skip())
            out.push_back({t->get("TICKET1").textOrEmpty(), t->get("STAT").textOrEmpty(), t->deleted()});
        return out;
    }

    // Both weighing indexes agree with the table.
    void expectWdataIndexesSound() {
        auto w = openTable("WData");
        // Index orders are numbered from 1, and each one is checked against the table.
        for (int order = 1; order <= w->orderCount(); ++order) {
            store::IndexCheckResult r = store::checkIndex(*w, order);
            // Only the first problem is shown for a failing order.
            EXPECT_TRUE(r.ok) << "order " << order << ": " << (r.problems.empty() ? "" : r.problems.front());
        }
    }

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        // The same kind|title|text format that the tests write their expectations in.
        for (const auto& m : site.ui.shown) out.push_back(m.kind + "|" + m.title + "|" + m.text);
        return out;
    }
};

}  // namespace mainttest
