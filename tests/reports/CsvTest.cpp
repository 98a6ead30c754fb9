// The CSV copy of a columnar report: quoting, numbers with the decimals the report prints,
// dates, Thai, texts written as they are (no marks for spreadsheets), the group columns, where footer
// labels and totals go; a report's copy against its pages; and the file read back by
// Python's csv module as a spreadsheet would read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "SteppedRows.h"
#include "TempDir.h"
#include "ports/RecordingCanvas.h"
#include "ui/ColumnarCsv.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Settings.h"

namespace reportstest {
namespace {

using xbase::Value;

// csvField wraps a field in quotes only when it holds a comma, a quote, a CR or an LF, and doubles
// any quote inside it. The empty string, leading and trailing blanks, and Thai UTF-8 pass through
// unchanged.
TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rlf\r\n", "\"cr\rlf\r\n\""},
        {" blanks kept ", " blanks kept "},
        {"บริษัท ทรายทอง จำกัด", "บริษัท ทรายทอง จำกัด"},
    };
    // Streaming the input after the check names the failing case in the test output.
    for (const auto& [in, out] : cases) EXPECT_EQ(ui::csvField(in), out) << in;
}

// The writer is built on the first line rather than in the constructor, so a test can change the
// columns before the header is written.
class CsvLinesTest : public ::testing::Test {
protected:
    // The first heading holds a comma so that the header row must quote it. Only NET is Totalled,
    // and AMOUNT has a picture but no total. Headings are given in UTF-8 here and turned into
    // CP874 in csv().
    std::vector<ui::ReportColumn> columns = {{"TICKET, No.", 10, ui::ColumnKind::Plain, ""},
                                             {"ชื่อ", 20, ui::ColumnKind::Plain, ""},
                                             {"DATE", 10, ui::ColumnKind::Plain, ""},
                                             {"NET", 10, ui::ColumnKind::Totalled, "999,999.99"},
                                             {"AMOUNT", 12, ui::ColumnKind::Picture, "999,999.99"}};
    std::ostringstream out;
    // The group heading is handed over in CP874, as a report gives it. The expected output shows
    // it back in UTF-8 in the GROUP column.
    std::vector<std::string> group = {xbase::utf8ToCp874("วันที่ 05/03/2024")};

    // The line points at the local cells, which live only for this call. Its kind is left as
    // constructed, which the expected output shows written as "detail".
    void detail(std::vector<Value> cells) {
        ui::ReportLine l;
        l.cells = &cells;
        l.groups = group;
        csv().line(l);
    }
    // Only column 3 (NET) gets a total and a decimal count; every other column stays 0. Groups are
    // set only for group lines, so a total row's GROUP column stays empty.
    void totals(ui::ReportLine::Kind kind, const std::string& label, long double net, int dec) {
        std::vector<long double> t(columns.size(), 0);
        std::vector<int> d(columns.size(), 0);
        t[3] = net;
        d[3] = dec;
        ui::ReportLine l;
        l.kind = kind;
        l.label = label;
        l.totals = &t;
        l.decimals = &d;
        if (kind == ui::ReportLine::Kind::Group) l.groups = group;
        csv().line(l);
    }
    // On the first call, each heading is converted to CP874 and the header row is written once.
    // Later calls reuse the same writer.
    ui::ColumnarCsv& csv() {
        if (!csv_) {
            for (auto& c : columns) c.heading = xbase::utf8ToCp874(c.heading);
            csv_ = std::make_unique<ui::ColumnarCsv>(out, columns);
            csv_->header();
        }
        return *csv_;
    }
    std::unique_ptr<ui::ColumnarCsv> csv_;
};

TEST_F(CsvLinesTest, RowsFootersAndTheGrandTotalAsPlainValues) {
    detail({Value::text("0000000001"), Value::text(xbase::utf8ToCp874("บริษัท \"ทอง\", จำกัด   ")),
            Value::date(xbase::dateFromYmd(2024, 3, 5)), Value::number(18500, 8, 2), Value::number(-1234.5, 8, 4)});
    detail({Value::text("=SUM(A1:A9)"), Value::text("+66 81 234"), Value::date(0), Value::integer(7),
            Value::logical(true)});
    detail({Value::text("-5"), Value::text("@home\nsecond line"), Value::text(""), Value(), Value::number(0.5, 1, 1)});
    totals(ui::ReportLine::Kind::Group, "Subtotal  3 RECORDS", 18507.0L, 2);
    totals(ui::ReportLine::Kind::Total, "GRAND TOTAL", -0.001L, 2);
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBFrow,GROUP,\"TICKET, No.\",ชื่อ,DATE,NET,AMOUNT\r\n"
              "detail,วันที่ 05/03/2024,0000000001,\"บริษัท \"\"ทอง\"\", จำกัด\",2024-03-05,18500.00,-1234.50\r\n"
              "detail,วันที่ 05/03/2024,=SUM(A1:A9),+66 81 234,,7.00,T\r\n"
              "detail,วันที่ 05/03/2024,-5,\"@home\nsecond line\",,,0.50\r\n"
              "group,วันที่ 05/03/2024,Subtotal  3 RECORDS,,,18507.00,\r\n"
              "total,,GRAND TOTAL,,,0.00,\r\n");
}

// With the first column totalled, the label moves to the next column and the first shows its own
// total: 0 with 0 decimals gives "0". NET still prints 1.00, because its picture gives it two
// decimals.
TEST_F(CsvLinesTest, ALabelGoesToTheFirstColumnWithoutATotal) {
    columns[0].kind = ui::ColumnKind::Totalled;
    totals(ui::ReportLine::Kind::Group, "LABEL", 1, 0);
    // The header begins "row,GROUP" in capitals, so the first "group," found is the footer row.
    EXPECT_EQ(out.str().substr(out.str().find("group,")), "group,วันที่ 05/03/2024,0,LABEL,,1.00,\r\n");
}

// A report laid out on the recording canvas with its copy: every figure of the copy is the
// figure the page shows (a net of 18.505 t that a division left with 2 decimals of its own
// prints as 18.505 through its picture, and so it is copied, the rows adding up to the
// total), and every row carries the heading of its group.
TEST(CsvReportTest, TheCopyHoldsThePrintedFiguresAndTheGroupOfEveryRow) {
    struct Rows final : SteppedRows {
        std::vector<std::pair<std::string, double>> rows = {{"A", 18.505}, {"A", 18.505}, {"B", 18.62}, {"B", 18.621}};
        bool next() override { return step(rows.size()); }
        std::string groupKey() override { return rows[at].first; }
        // The trailing blanks of this heading are trimmed in the CSV ("PRODUCT A").
        void startGroup(std::uint64_t, ui::GroupStart& g) override { g.heading = "PRODUCT " + rows[at].first + "   "; }
        // The ticket text is ten digits only while the row number has one digit. Both figures
        // carry 2 decimals of their own. NET prints through its three-decimal picture (18.62
        // becomes 18.620). The Plain column rounds to 2 (18.505 becomes 18.51).
        void cells(std::vector<Value>& out) override {
            out = {Value::text("000000000" + std::to_string(at + 1)), Value::number(rows[at].second, 2),
                   Value::number(rows[at].second, 2)};
        }
    } rows;
    std::vector<ui::ReportColumn> columns = {{"TICKET", 10, ui::ColumnKind::Plain, ""},
                                             {"NET (t)", 10, ui::ColumnKind::Totalled, "999,999.999"},
                                             {"AS IT IS", 10, ui::ColumnKind::Plain, ""}};
    ports::RecordingCanvas canvas(200, 200);
    xbase::Settings settings;
    ui::ReportLayout layout;
    layout.fonts.heading = layout.fonts.group = layout.fonts.body = ports::Font{"Body", 0, -20};
    std::ostringstream out;
    ui::ColumnarCsv csv(out, columns);
    csv.header();
    ui::ColumnarReport report(canvas, columns, layout, settings);
    // Each line the report lays out is also handed to the CSV writer, so the copy follows the
    // pages line for line.
    report.onLine = [&](const ui::ReportLine& l) { csv.line(l); };
    ASSERT_TRUE(report.print(rows));
    std::vector<std::string> printed, all;
    // Only the first page is read. Texts containing "18." are the detail figures, since the totals
    // 37.010, 37.241 and 74.251 contain no "18.".
    for (const auto& op : canvas.pages.at(0).ops) {
        if (op.kind != ports::CanvasOp::Kind::Text) continue;
        all.push_back(op.bytes);
        if (op.bytes.find("18.") != std::string::npos) printed.push_back(op.bytes);
    }
    EXPECT_EQ(printed,
              (std::vector<std::string>{"18.505", "18.51", "18.505", "18.51", "18.620", "18.62", "18.621", "18.62"}));
    // Subtotals come from the printed NET figures: 18.505 + 18.505 = 37.010, and 18.620 + 18.621 =
    // 37.241, giving 74.251 in all. "AS IT IS" is Plain, so its footers stay empty.
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBFrow,GROUP,TICKET,NET (t),AS IT IS\r\n"
              "detail,PRODUCT A,0000000001,18.505,18.51\r\n"
              "detail,PRODUCT A,0000000002,18.505,18.51\r\n"
              "group,PRODUCT A,Subtotal  2 RECORDS,37.010,\r\n"
              "detail,PRODUCT B,0000000003,18.620,18.62\r\n"
              "detail,PRODUCT B,0000000004,18.621,18.62\r\n"
              "group,PRODUCT B,Subtotal  2 RECORDS,37.241,\r\n"
              "total,,GRAND TOTAL,74.251,\r\n");
    EXPECT_NE(std::find(all.begin(), all.end(), "74.251"), all.end());
}

// The file as a spreadsheet reads it: Python's csv module, with the byte-order mark taken
// off by the utf-8-sig codec.
TEST_F(CsvLinesTest, PythonReadsBackEveryValue) {
    // The fields are chosen to test read-back: embedded quotes and a comma, Thai with a CR LF
    // inside a field, and a lone comma.
    detail({Value::text("a \"quoted\", text"), Value::text(xbase::utf8ToCp874("ไทย\r\nบรรทัดสอง")),
            Value::date(xbase::dateFromYmd(1999, 12, 31)), Value::number(1.25, 4, 2), Value::text(",")});
    totals(ui::ReportLine::Kind::Total, "GRAND TOTAL", 1.25L, 2);
    testsupport::TempDir dir;
    const std::string file = dir.file("report.csv");
    testsupport::TempDir::write(file, out.str());
    const std::string script = dir.file("read.py");
    // newline='' keeps the CR LF inside the quoted field. ensure_ascii=False leaves the Thai
    // unescaped in the JSON.
    testsupport::TempDir::write(script,
                                "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                "    print(json.dumps(list(csv.reader(f)), ensure_ascii=False))\n");
    std::string got;
    FILE* p = ::popen(("/usr/bin/python3 '" + script + "' '" + file + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) got.append(buf, n);
    // A zero status means the script ran and exited normally, so the output is complete.
    ASSERT_EQ(::pclose(p), 0);
    EXPECT_EQ(got,
              "[[\"row\", \"GROUP\", \"TICKET, No.\", \"ชื่อ\", \"DATE\", \"NET\", \"AMOUNT\"], "
              "[\"detail\", \"วันที่ 05/03/2024\", \"a \\\"quoted\\\", text\", \"ไทย\\r\\nบรรทัดสอง\", "
              "\"1999-12-31\", \"1.25\", \",\"], "
              "[\"total\", \"\", \"GRAND TOTAL\", \"\", \"\", \"1.25\", \"\"]]\n");
}

}  // namespace
}  // namespace reportstest
