// The workbook copy of a columnar report, read back as a spreadsheet program reads it
// (Python's zipfile and XML parser over the xlsx parts): texts stay texts, figures are
// numbers with the report's decimals as their format, dates are dates, the group columns
// and the totals are there, Thai is intact and the columns are as wide as they need.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "SteppedRows.h"
#include "TempDir.h"
#include "ports/RecordingCanvas.h"
#include "ui/ColumnarXlsx.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Settings.h"

namespace reportstest {
namespace {

using xbase::Value;

// Every cell of the first sheet as "REF type value [format]", then the column widths.
std::string readBack(const std::string& file) {
    // Writes a Python reader into a temporary folder and returns what it prints. Built-in format
    // ids are printed as the bare id, so 0 means general, and shared and inline strings are both
    // reported as type s.
    testsupport::TempDir dir;
    const std::string script = dir.file("read.py");
    testsupport::TempDir::write(
        script,
        "import sys, zipfile, xml.etree.ElementTree as ET\n"
        "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "styles = ET.fromstring(z.read('xl/styles.xml'))\n"
        "fmts = {f.get('numFmtId'): f.get('formatCode') for f in styles.iter('{%s}numFmt' % ns['m'])}\n"
        "xfs = [(x.get('numFmtId'), x.get('fontId')) for x in styles.find('m:cellXfs', ns)]\n"
        "bold = [f.find('m:b', ns) is not None for f in styles.find('m:fonts', ns)]\n"
        "shared = []\n"
        "if 'xl/sharedStrings.xml' in z.namelist():\n"
        "    shared = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m']))\n"
        "              for si in ET.fromstring(z.read('xl/sharedStrings.xml'))]\n"
        "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
        "for c in sheet.iter('{%s}c' % ns['m']):\n"
        "    t = c.get('t', 'n'); s = int(c.get('s', '0'))\n"
        "    if t == 'inlineStr': v = ''.join(x.text or '' for x in c.iter('{%s}t' % ns['m'])); t = 's'\n"
        "    elif t == 's': v = shared[int(c.find('m:v', ns).text)]\n"
        "    else: v = c.find('m:v', ns).text\n"
        "    fid, font = xfs[s]\n"
        "    print(c.get('r'), t, v, fmts.get(fid, fid), 'bold' if bold[int(font)] else '')\n"
        "for col in sheet.iter('{%s}col' % ns['m']):\n"
        "    print('width', col.get('min'), round(float(col.get('width'))))\n");
    // Both paths are single-quoted for the shell.
    return testsupport::runCommand("/usr/bin/python3 '" + script + "' '" + file + "'").output;
}

TEST(XlsxTest, TheWorkbookKeepsTypesDecimalsGroupsAndTotals) {
    // Three rows in two groups, A, A and B, walked once by `step`.
    struct Rows final : SteppedRows {
        struct Row {
            std::string group, ticket, name;
            double net;
            std::int32_t day;
        };
        // "-5 BAGS" and "=SUM(A1)" must stay text, not become a number or a formula. Row 3's zero
        // date leaves no E5 cell in the expected output.
        std::vector<Row> rows = {
            {"A", "0000000001", "-5 BAGS", 18.505, xbase::dateFromYmd(2024, 3, 5)},
            {"A", "0000000002", xbase::utf8ToCp874("บริษัท ทรายทอง จำกัด"), 18.505, xbase::dateFromYmd(2024, 3, 6)},
            {"B", "0000000003", "=SUM(A1)", 18.62, 0},
        };
        bool next() override { return step(rows.size()); }
        std::string groupKey() override { return rows[at].group; }
        void startGroup(std::uint64_t, ui::GroupStart& g) override {
            // Each row of a group repeats the group's heading in the GROUP column A.
            g.heading = xbase::utf8ToCp874("สินค้า ") + rows[at].group;
        }
        void cells(std::vector<Value>& out) override {
            const Row& r = rows[at];
            // The net is given with two decimals, but the column picture's three decimals set the
            // cell format to #,##0.000.
            out = {Value::text(r.ticket), Value::text(r.name), Value::number(r.net, 2), Value::date(r.day)};
        }
    } rows;
    const std::vector<ui::ReportColumn> columns = {{"TICKET No.", 10, ui::ColumnKind::Plain, ""},
                                                   {xbase::utf8ToCp874("ชื่อ"), 20, ui::ColumnKind::Plain, ""},
                                                   {"NET (t)", 10, ui::ColumnKind::Totalled, "999,999.999"},
                                                   {"DATE", 10, ui::ColumnKind::Plain, ""}};
    testsupport::TempDir dir;
    const std::string file = dir.file("report.xlsx");
    xbase::Settings settings;
    // The report produces the lines, each line is passed to the book, and commit writes the file.
    ui::ColumnarReport report(columns, ui::ReportLayout{}, settings);
    {
        // The book lives only in this block, so it is destroyed before the test looks for side
        // files left beside the workbook.
        ui::ColumnarXlsx book(file, columns);
        ASSERT_FALSE(book.failed());
        report.onLine = [&](const ui::ReportLine& l) { book.line(l); };
        ASSERT_TRUE(report.copy(rows));
        ASSERT_TRUE(book.commit());
    }
    EXPECT_TRUE(testsupport::sideFilesOf(file).empty());
    // 5 March 2024 becomes the serial 45356. Subtotal A is 18.505 + 18.505 = 37.01, and the grand
    // total is 37.01 + 18.62 = 55.63.
    EXPECT_EQ(readBack(file),
              "A1 s GROUP 0 bold\n"
              "B1 s TICKET No. 0 bold\n"
              "C1 s ชื่อ 0 bold\n"
              "D1 s NET (t) 0 bold\n"
              "E1 s DATE 0 bold\n"
              "A2 s สินค้า A 0 \n"
              "B2 s 0000000001 0 \n"
              "C2 s -5 BAGS 0 \n"
              "D2 n 18.505 #,##0.000 \n"
              "E2 n 45356 dd/mm/yyyy \n"
              "A3 s สินค้า A 0 \n"
              "B3 s 0000000002 0 \n"
              "C3 s บริษัท ทรายทอง จำกัด 0 \n"
              "D3 n 18.505 #,##0.000 \n"
              "E3 n 45357 dd/mm/yyyy \n"
              "A4 s สินค้า A 0 \n"
              "B4 s Subtotal  2 RECORDS 0 bold\n"
              "D4 n 37.01 #,##0.000 bold\n"
              "A5 s สินค้า B 0 \n"
              "B5 s 0000000003 0 \n"
              "C5 s =SUM(A1) 0 \n"
              "D5 n 18.62 #,##0.000 \n"
              "A6 s สินค้า B 0 \n"
              "B6 s Subtotal  1 RECORDS 0 bold\n"
              "D6 n 18.62 #,##0.000 bold\n"
              "B7 s GRAND TOTAL 0 bold\n"
              "D7 n 55.63 #,##0.000 bold\n"
              // As wide as the longest text or figure, with a little room.
              "width 1 9\n"
              "width 2 22\n"
              "width 3 20\n"
              "width 4 10\n"
              "width 5 13\n");
}

TEST(XlsxTest, AWorkbookThatCannotBeWrittenLeavesNothing) {
    testsupport::TempDir dir;
    const std::string file = dir.file("no/such/folder/report.xlsx");
    // The folder does not exist, so commit fails and no workbook is left at that path.
    ui::ColumnarXlsx book(file, {{"A", 10, ui::ColumnKind::Plain, ""}});
    EXPECT_FALSE(book.commit());
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace reportstest
