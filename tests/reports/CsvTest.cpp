// The CSV copy of a columnar report: quoting, numbers, dates, Thai, texts a spreadsheet
// would run as formulas, where footer labels and totals go; and the file read back by
// Python's csv module as a spreadsheet would read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "TempDir.h"
#include "ui/ColumnarCsv.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace reportstest {
namespace {

using xbase::Value;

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
    for (const auto& [in, out] : cases) EXPECT_EQ(ui::csvField(in), out) << in;
}

class CsvLinesTest : public ::testing::Test {
protected:
    std::vector<ui::ReportColumn> columns = {{"TICKET, No.", 10, ui::ColumnKind::Plain, ""},
                                             {"ชื่อ", 20, ui::ColumnKind::Plain, ""},
                                             {"DATE", 10, ui::ColumnKind::Plain, ""},
                                             {"NET", 10, ui::ColumnKind::Totalled, "999,999.99"},
                                             {"AMOUNT", 12, ui::ColumnKind::Picture, "999,999.99"}};
    std::ostringstream out;

    void detail(std::vector<Value> cells) {
        ui::ReportLine l;
        l.cells = &cells;
        csv().line(l);
    }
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
        csv().line(l);
    }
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
              "\xEF\xBB\xBFrow,\"TICKET, No.\",ชื่อ,DATE,NET,AMOUNT\r\n"
              "detail,0000000001,\"บริษัท \"\"ทอง\"\", จำกัด\",2024-03-05,18500.00,-1234.5000\r\n"
              "detail,'=SUM(A1:A9),'+66 81 234,,7,T\r\n"
              "detail,'-5,\"'@home\nsecond line\",,,0.5\r\n"
              "group,Subtotal  3 RECORDS,,,18507.00,\r\n"
              "total,GRAND TOTAL,,,0.00,\r\n");
}

TEST_F(CsvLinesTest, ALabelGoesToTheFirstColumnWithoutATotal) {
    columns[0].kind = ui::ColumnKind::Totalled;
    totals(ui::ReportLine::Kind::Group, "LABEL", 1, 0);
    EXPECT_EQ(out.str().substr(out.str().find("group")), "group,0,LABEL,,1,\r\n");
}

// The file as a spreadsheet reads it: Python's csv module, with the byte-order mark taken
// off by the utf-8-sig codec.
TEST_F(CsvLinesTest, PythonReadsBackEveryValue) {
    detail({Value::text("a \"quoted\", text"), Value::text(xbase::utf8ToCp874("ไทย\r\nบรรทัดสอง")),
            Value::date(xbase::dateFromYmd(1999, 12, 31)), Value::number(1.25, 4, 2), Value::text(",")});
    totals(ui::ReportLine::Kind::Total, "GRAND TOTAL", 1.25L, 2);
    testsupport::TempDir dir;
    const std::string file = dir.file("report.csv");
    testsupport::TempDir::write(file, out.str());
    const std::string script = dir.file("read.py");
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
    ASSERT_EQ(::pclose(p), 0);
    EXPECT_EQ(got,
              "[[\"row\", \"TICKET, No.\", \"ชื่อ\", \"DATE\", \"NET\", \"AMOUNT\"], "
              "[\"detail\", \"a \\\"quoted\\\", text\", \"ไทย\\r\\nบรรทัดสอง\", \"1999-12-31\", \"1.25\", \",\"], "
              "[\"total\", \"GRAND TOTAL\", \"\", \"\", \"1.25\", \"\"]]\n");
}

}  // namespace
}  // namespace reportstest
