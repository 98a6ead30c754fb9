// KEEPDATA: received record lines merged into a site's tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "LinkData.h"
#include "TestContext.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "link/RecordMerger.h"
#include "store/Table.h"

using namespace datalink;
using namespace linktest;
using xbase::Value;

namespace {

// The line of the first record of `type` after adding `row` to an empty table of a
// scratch site.
std::string lineOf(int type, const Row& row) {
    testsupport::SiteContext host(true);
    std::string line;
    withTable(host.cx, type, [&](store::Table& t) {
        addRow(t, row);
        t.goTop();
        line = buildRecordLine(layoutOf(type), t);
    });
    return line;
}

// Merges the lines into the site in one call; true when every one was kept.
bool keepAll(core::Context& cx, const std::vector<std::string>& lines) {
    RecordMerger merger(cx);
    bool all = true;
    for (const std::string& line : lines) all = merger.KEEPDATA(line) == RecordMerger::Result::Kept && all;
    return all;
}

Row with(Row row, const std::string& field, Value v) {
    for (auto& [name, value] : row)
        if (name == field) value = std::move(v);
    return row;
}

}  // namespace

// Every column of every type arrives as it was sent: the record written from a line
// gives the same line back.
TEST(Merge, EveryTypeRoundTripsUnchanged) {
    struct Case {
        const char* what;
        int type;
        Row row;
    };
    const std::int32_t d = day(2022, 3, 1);
    std::vector<Case> cases = {
        {"weighing, completed", 1, weighing(d, 1)},
        {"weighing in process (empty out date)", 1, weighing(d, 3)},
        {"weighing, Thai remark", 1, weighing(d, 7)},
        {"weighing, amount too wide for 4 decimals", 1, with(weighing(d, 2), "ADJ_M", Value::number(549994.5, 12, 4))},
        {"audit", 2, auditRow(d, "10:11:12", "0000000001", "PRICE")},
        {"company, Thai place", 3, codeRow(3, "C001")},
        {"product, negative price", 4, codeRow(4, "P001")},
        {"type, 10-digit counter", 5, codeRow(5, "10W")},
        {"type, empty date", 5, codeRow(5, "6W", 1)},
        {"truck", 6, codeRow(6, "70-1234")},
        {"own table", 7, codeRow(7, "S01")},
        {"user", 8, codeRow(8, "ADMIN")},
        // A scrambled password holds any byte: here carriage return and line feed.
        {"user, binary password", 8,
         with(codeRow(8, "CLERK"), "PASS_W", Value::text(std::string("\x01\r\n\0\xFF ", 6)))},
        {"report", 9, codeRow(9, "DAILY")},
    };
    testsupport::SiteContext host(true), caller(true);
    std::vector<std::string> lines;
    for (const Case& c : cases)
        withTable(host.cx, c.type, [&](store::Table& t) {
            addRow(t, c.row);
            t.goTo(t.recCount());
            lines.push_back(buildRecordLine(layoutOf(c.type), t));
        });
    EXPECT_TRUE(keepAll(caller.cx, lines));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const RecordLayout& l = layoutOf(cases[i].type);
        EXPECT_EQ(lines[i].size(), l.lineLength());
        EXPECT_EQ(linesOf(caller.cx, cases[i].type)[recordKey(l, lines[i])], lines[i]);
    }
}

TEST(Merge, SameKeyOverwrittenAndRecalledOthersLeftAlone) {
    testsupport::SiteContext caller(true);
    const std::int32_t d = day(2022, 3, 1);
    // Locally: the same weighing (same day, time and ticket) with other values, deleted;
    // and a weighing the host does not have.
    Row local = with(with(weighing(d, 5), "TRUCK", Value::text("LOCAL COPY")), "W1", Value::number(1, 6, 0));
    withTable(caller.cx, 1, [&](store::Table& t) {
        addRow(t, local, true);
        addRow(t, weighing(d, 900));
    });
    const auto before = linesOf(caller.cx, 1);
    const std::string received = lineOf(1, weighing(d, 5));
    ASSERT_TRUE(keepAll(caller.cx, {received}));
    auto after = linesOf(caller.cx, 1, 0, 0x7fffffff, true);
    EXPECT_EQ(recordCount(caller.cx, 1), 2);
    EXPECT_EQ(after[mergeKey(layoutOf(1), received)], received);
    EXPECT_EQ(linesOf(caller.cx, 1).size(), 2u);  // no longer deleted
    const std::string other = lineOf(1, weighing(d, 900));
    EXPECT_EQ(after[mergeKey(layoutOf(1), other)], other);
}

// Audit records are not keyed: several of one second are all kept (an edit of two fields
// in one save, the receiving site's own record of that second), and a record arrives as
// a new one unless an identical one is there already, which a second pull finds.
TEST(Merge, AuditRecordsOfOneSecondAreOneOnlyWhenEveryFieldIsEqual) {
    testsupport::SiteContext caller(true);
    const std::int32_t d = day(2022, 3, 1);
    const Row own = auditRow(d, "10:00:00", "0000000009", "REMARK1");
    const Row gone = auditRow(d, "10:00:00", "0000000001", "W1");
    withTable(caller.cx, 2, [&](store::Table& t) {
        addRow(t, own);
        addRow(t, gone, true);  // received once, deleted here since
    });
    const Row price = auditRow(d, "10:00:00", "0000000001", "PRICE");
    const std::vector<std::string> received = {
        lineOf(2, price),
        // The same field of the same ticket, another value: not the same record.
        lineOf(2, with(price, "NEWDATA", Value::text("NEW PRICE 2"))),
        lineOf(2, auditRow(d, "10:00:00", "0000000001", "TRUCK")),
        lineOf(2, gone),
    };
    EXPECT_TRUE(keepAll(caller.cx, received));
    EXPECT_TRUE(keepAll(caller.cx, received));  // pulled again
    EXPECT_EQ(recordCount(caller.cx, 2), 5);
    const auto lines = linesOf(caller.cx, 2);  // deleted ones left out
    EXPECT_EQ(lines.size(), 5u) << "the deleted copy was recalled";
    for (const std::string& line : received) EXPECT_EQ(lines.count(recordKey(layoutOf(2), line)), 1u) << line;
    EXPECT_EQ(lines.count(recordKey(layoutOf(2), lineOf(2, own))), 1u);
}

TEST(Merge, ReceivedUserReplacesNameRightsAndPassword) {
    testsupport::SiteContext caller(true);
    withTable(caller.cx, 8, [&](store::Table& t) { addRow(t, codeRow(8, "ADMIN", 1)); });
    Row host = with(codeRow(8, "ADMIN", 2), "PASS_W", Value::text("\x10\x20\x30\x40\x50\x60"));
    host = with(host, "TRUSTEE", Value::text(std::string(14, '\x02')));
    const std::string line = lineOf(8, host);
    ASSERT_TRUE(keepAll(caller.cx, {line}));
    auto lines = linesOf(caller.cx, 8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->second, line);
}

TEST(Merge, LinesThatCannotBeKeptWriteNothing) {
    testsupport::SiteContext caller(true);
    const std::string product = lineOf(4, codeRow(4, "P001"));
    RecordMerger merger(caller.cx);
    EXPECT_EQ(merger.KEEPDATA(product.substr(0, 100) + "\r\n"), RecordMerger::Result::BadLine);
    EXPECT_EQ(merger.KEEPDATA("10" + product.substr(2)), RecordMerger::Result::BadLine);
    EXPECT_EQ(merger.KEEPDATA("<< COMPLETED >>\r\n"), RecordMerger::Result::BadLine);
    merger.finish();
    EXPECT_EQ(recordCount(caller.cx, 4), 0);

    // A table that is not there: the opening tells the operator, nothing is kept.
    std::filesystem::remove(caller.folder() + "Product.dbf");
    EXPECT_EQ(merger.KEEPDATA(product), RecordMerger::Result::NoTable);
    EXPECT_EQ(caller.ui.lastText(), "FILE:PRODUCT NOT FOUND !");
}

// A number that did not come whole is stored as what came (a rounded value; 0 for
// asterisks and for a value too wide for its field, whatever the record held), counted,
// and the merge goes on.
TEST(Merge, NumbersThatDidNotComeWholeAreStoredAsTheyCameAndCounted) {
    testsupport::SiteContext caller(true);
    const std::int32_t d = day(2022, 3, 1);
    auto withColumn = [](std::string line, int type, const char* field, const std::string& text) {
        line.resize(line.size() - 8);
        line.replace(static_cast<std::size_t>(layoutOf(type).column(field)->start - 1), text.size(), text);
        finishLine(line);
        return line;
    };
    // The weighing is there already, with a price the line does not carry.
    withTable(caller.cx, 1, [&](store::Table& t) { addRow(t, weighing(d, 1)); });
    std::string scale = lineOf(1, weighing(d, 1));
    scale = withColumn(scale, 1, "PRICE", "**********");
    scale = withColumn(scale, 1, "ADJ_M", "-100000.00");
    // RATE is N10.3: ten nines do not fit.
    const std::string product = withColumn(lineOf(4, codeRow(4, "P001")), 4, "RATE", "9999999999");

    RecordMerger merger(caller.cx);
    EXPECT_EQ(merger.KEEPDATA(scale), RecordMerger::Result::Kept);
    EXPECT_EQ(merger.KEEPDATA(product), RecordMerger::Result::Kept);
    EXPECT_EQ(merger.KEEPDATA(lineOf(4, codeRow(4, "P002"))), RecordMerger::Result::Kept);
    EXPECT_EQ(merger.valueCounts(), (ValueCounts{1, 2}));
    merger.finish();

    withTable(caller.cx, 1, [&](store::Table& t) {
        ASSERT_EQ(t.recCount(), 1u);
        t.goTop();
        EXPECT_EQ(t.get("PRICE").num(), 0);
        EXPECT_EQ(t.get("ADJ_M").num(), -100000);
        for (const auto& [name, v] : weighing(d, 1)) {
            if (name == "W1") EXPECT_EQ(t.get("W1").num(), v.num()) << "the rest of the line as it came";
        }
    });
    withTable(caller.cx, 4, [&](store::Table& t) {
        ASSERT_TRUE(t.seekKey("P001"));
        EXPECT_EQ(t.get("RATE").num(), 0);
        EXPECT_EQ(t.get("PRICE_T").num(), 125);
    });
    EXPECT_EQ(recordCount(caller.cx, 4), 2);
}

// A host's weighings that no weighing of this system can be, each with a correct
// checksum: refused one by one with their reason, nothing of them written, and the good
// lines around them merged.
TEST(Merge, WeighingsNoWeighingCanBeAreRefusedAndTheRestMerged) {
    testsupport::SiteContext caller(true);
    const std::int32_t d = day(2024, 2, 1);
    const RecordLayout& l = layoutOf(kWeighingData);
    auto withColumn = [&l](std::string line, const char* field, const std::string& text) {
        line.resize(line.size() - 8);
        line.replace(static_cast<std::size_t>(l.column(field)->start - 1), text.size(), text);
        finishLine(line);
        return line;
    };
    // Here already: truck 70-0001 in process (weighing 3 is one in process).
    const Row here = with(weighing(d, 3), "TRUCK", Value::text("70-0001"));
    withTable(caller.cx, 1, [&](store::Table& t) { addRow(t, here); });

    struct Case {
        const char* what;
        std::string line;
        std::string why;
    };
    const std::vector<Case> hostile = {
        {"letters for a weight", withColumn(lineOf(1, weighing(d, 11)), "W1", "ABCDEF"), "W1 ABCDEF IS NO NUMBER"},
        {"a day February lacks", withColumn(lineOf(1, weighing(d, 12)), "DAYIN", "31/02/2024"),
         "DAYIN 31/02/2024 IS NO DATE"},
        {"a weigh-out day that is no date", withColumn(lineOf(1, weighing(d, 14)), "DAYOUT", "00/13/2024"),
         "DAYOUT 00/13/2024 IS NO DATE"},
        {"completed without a weigh-out day", withColumn(lineOf(1, weighing(d, 15)), "DAYOUT", "  /  /    "),
         "COMPLETED WITHOUT WEIGH-OUT DATE"},
        {"no weigh-in day", withColumn(lineOf(1, weighing(d, 16)), "DAYIN", "  /  /    "), "NO WEIGH-IN DATE"},
        {"an unknown state", withColumn(lineOf(1, weighing(d, 17)), "STAT", "X"), "STAT X IS NO STATE"},
        {"a blank state", withColumn(lineOf(1, weighing(d, 18)), "STAT", " "), "NO STATE"},
        {"NUL in the truck", withColumn(lineOf(1, weighing(d, 19)), "TRUCK", std::string("70\0-1", 5)),
         "TRUCK HOLDS A CONTROL BYTE"},
        {"carriage return in the truck", withColumn(lineOf(1, weighing(d, 21)), "TRUCK", "70-\r1"),
         "TRUCK HOLDS A CONTROL BYTE"},
        {"escape in a remark", withColumn(lineOf(1, weighing(d, 22)), "REMARK1", "\x1b[2J"),
         "REMARK1 HOLDS A CONTROL BYTE"},
        {"a second in-process record of a truck in process here",
         lineOf(1, with(weighing(d, 13), "TRUCK", Value::text("70-0001"))), "TRUCK 70-0001 IS IN PROCESS HERE"},
    };
    // Good ones: completed and in process, asterisks for a value the host could not fit,
    // and the in-process record here itself, received again (it is not a second one).
    const std::vector<std::string> good = {lineOf(1, weighing(d, 1)), lineOf(1, weighing(d, 23)),
                                           withColumn(lineOf(1, weighing(d, 2)), "PRICE", "**********"),
                                           lineOf(1, here)};

    RecordMerger merger(caller.cx);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].what);
        ASSERT_EQ(merger.KEEPDATA(hostile[i].line), RecordMerger::Result::Refused);
        ASSERT_EQ(merger.refusals().size(), i + 1);
        const std::string ticket = hostile[i].line.substr(static_cast<std::size_t>(l.column("TICKET1")->start - 1), 10);
        EXPECT_EQ(merger.refusals().back(), ticket + ": " + hostile[i].why);
        if (i < good.size()) {
            EXPECT_EQ(merger.KEEPDATA(good[i]), RecordMerger::Result::Kept);
        }
    }
    merger.finish();
    EXPECT_EQ(merger.refusals().size(), hostile.size());
    // Nothing of a refused line, every good one.
    EXPECT_EQ(recordCount(caller.cx, 1), 4);
    const auto lines = linesOf(caller.cx, 1);
    for (const std::string& line : good) EXPECT_EQ(lines.count(mergeKey(l, line)), 1u);
    for (const Case& c : hostile) EXPECT_EQ(lines.count(mergeKey(l, c.line)), 0u) << c.what;
}
