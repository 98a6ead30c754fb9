// The demo site's report formats on the demo data, each to a real PDF kept in the build
// folder (build/tests/reports/demo-<CODE>.pdf, to look at) with its CSV copy, read back: the
// words where the layout puts them (pdftotext -bbox), every page numbered, the totals of
// the PDF, of the CSV read by Python's csv module and of the data all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>

#include "ChildProcess.h"
#include "DemoSite.h"
#include "PdfApp.h"
#include "PdfCheck.h"
#include "PtyPair.h"
#include "reports/ReportCommand.h"
#include "ui/PdfStream.h"
#include "xbase/Dates.h"

namespace reportstest {
namespace {

using testsupport::PdfWord;

class DemoReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pdfApp(); }

    DemoSite demo;

    static std::string kept(const std::string& name) { return std::string(TS_BINARY_DIR) + "/tests/reports/" + name; }

    // Runs the report to <name>.pdf and .csv (the tests run at once in several processes:
    // each writes files of its own); the exit code.
    int print(const std::string& code, const std::string& from, const std::string& to, const std::string& name) {
        reports::ReportCommand c;
        c.report = code;
        c.from = xbase::dateArgument(from);
        c.to = xbase::dateArgument(to);
        const std::string pdf = kept(name + ".pdf");
        c.csv = kept(name + ".csv");
        c.xlsx = kept(name + ".xlsx");
        std::filesystem::remove(pdf);
        ui::PdfStreamPrinting printing(QString::fromStdString(pdf));
        int rc = reports::runReportCommand(demo.cx, printing, c);
        EXPECT_TRUE(testsupport::sideFilesOf(pdf).empty());
        return rc;
    }

    // The CSV as Python's csv module reads it: per row kind, the sum of each numeric column.
    static std::map<std::string, std::vector<double>> csvSums(const std::string& csv) {
        testsupport::TempDir dir;
        const std::string script = dir.file("sums.py");
        testsupport::TempDir::write(script,
                                    "import csv, sys\n"
                                    "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')))\n"
                                    "sums = {}\n"
                                    "for r in rows[1:]:\n"
                                    "    s = sums.setdefault(r[0], [0.0] * (len(rows[0]) - 1))\n"
                                    "    for i, v in enumerate(r[1:]):\n"
                                    "        try: s[i] += float(v)\n"
                                    "        except ValueError: pass\n"
                                    "for k, s in sorted(sums.items()):\n"
                                    "    print(k, *('%.4f' % x for x in s))\n");
        std::map<std::string, std::vector<double>> out;
        std::istringstream in(testsupport::runCommand("/usr/bin/python3 '" + script + "' '" + csv + "'").output);
        std::string kind;
        while (in >> kind) {
            std::string rest;
            std::getline(in, rest);
            std::istringstream nums(rest);
            double v;
            while (nums >> v) out[kind].push_back(v);
        }
        return out;
    }

    // The workbook as a spreadsheet program reads it: how many ticket numbers (the cells
    // under "TICKET No.") are not texts of ten digits, then the figures of its last row
    // (the grand total), a column each, 0 where there is none.
    static std::pair<int, std::vector<double>> workbook(const std::string& xlsx) {
        testsupport::TempDir dir;
        const std::string script = dir.file("book.py");
        testsupport::TempDir::write(
            script,
            "import sys, re, zipfile, xml.etree.ElementTree as ET\n"
            "m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
            "sheet = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))\n"
            "rows = []\n"
            "for r in sheet.iter(m + 'row'):\n"
            "    cells = {}\n"
            "    for c in r.iter(m + 'c'):\n"
            "        col = ord(re.match('[A-Z]', c.get('r')).group()) - 65\n"
            "        if c.get('t') == 'inlineStr': cells[col] = ('s', ''.join(t.text or '' for t in c.iter(m + 't')))\n"
            "        else: cells[col] = (c.get('t', 'n'), c.find(m + 'v').text)\n"
            "    rows.append(cells)\n"
            "width = max(max(r) for r in rows if r) + 1\n"
            "ticket = [k for k, v in rows[0].items() if v[1] == 'TICKET No.']\n"
            "bad = sum(1 for r in rows[1:] for k in ticket if k in r and r[k][0] == 'n')\n"
            "bad += sum(1 for r in rows[1:] for k in ticket if k in r and r[k][0] == 's' and\n"
            "           re.match('[0-9]', r[k][1]) and not re.fullmatch('[0-9]{10}', r[k][1]))\n"
            "last = rows[-1]\n"
            "print(bad, *(float(last[k][1]) if k in last and last[k][0] == 'n' else 0 for k in range(width)))\n");
        std::istringstream in(testsupport::runCommand("/usr/bin/python3 '" + script + "' '" + xlsx + "'").output);
        std::pair<int, std::vector<double>> out{-1, {}};
        in >> out.first;
        double v;
        while (in >> v) out.second.push_back(v);
        return out;
    }

    static double number(const std::string& text) {
        std::string digits;
        for (char ch : text)
            if (ch != ',') digits += ch;
        return std::stod(digits);
    }
};

TEST_F(DemoReportsTest, EveryDemoFormatPrintsAndItsCopiesAgree) {
    for (const auto& [code, from, to] :
         {std::tuple{"WDAILY", "01/03/2024", "02/03/2024"}, std::tuple{"SCOMPANY", "01/01/2024", "31/03/2024"},
          std::tuple{"MONTHLY", "01/02/2024", "29/02/2024"}}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(print(code, from, to, std::string("demo-") + code), 0) << demo.ui.lastText();
        const std::string pdf = kept(std::string("demo-") + code + ".pdf");
        std::vector<PdfWord> words = testsupport::pdfWords(pdf);
        ASSERT_FALSE(words.empty());
        // The CSV's total row is the sum of its group rows, and of its detail rows.
        auto sums = csvSums(kept(std::string("demo-") + code + ".csv"));
        ASSERT_EQ(sums["total"].size(), sums["group"].size());
        for (size_t i = 0; i < sums["total"].size(); ++i) {
            if (sums["total"][i] == 0) continue;
            EXPECT_NEAR(sums["group"][i], sums["total"][i], 0.005) << "column " << i + 1;
            if (!sums["detail"].empty()) {
                EXPECT_NEAR(sums["detail"][i], sums["total"][i], 0.005) << "column " << i + 1;
            }
        }
        // The workbook keeps the ticket numbers as texts and gives the same totals.
        const auto [untyped, bookTotals] = workbook(kept(std::string("demo-") + code + ".xlsx"));
        EXPECT_EQ(untyped, 0) << "ticket numbers that are not texts of ten digits";
        ASSERT_EQ(bookTotals.size(), sums["total"].size());
        for (size_t i = 0; i < bookTotals.size(); ++i)
            EXPECT_NEAR(bookTotals[i], sums["total"][i], 0.0005) << "column " << i + 1;
        // The PDF's grand total line carries the CSV's totals, as printed.
        auto grand = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "GRAND"; });
        ASSERT_NE(grand, words.end());
        std::vector<double> printed;
        for (const PdfWord& w : testsupport::wordsAt(words, grand->yMin)) {
            if (std::isdigit(static_cast<unsigned char>(w.text[0]))) printed.push_back(number(w.text));
        }
        ASSERT_GE(printed.size(), 2u) << "the record count and at least one total";
        printed.erase(printed.begin());  // the record count
        for (double p : printed)
            EXPECT_TRUE(std::any_of(sums["total"].begin(), sums["total"].end(),
                                    [&](double t) { return std::abs(t - p) < 0.006; }))
                << p << " printed but not in the CSV's total row";
    }
}

// The daily report over a month: where its words stand on the pages.
TEST_F(DemoReportsTest, TheDailyReportsWordsStandWhereTheLayoutPutsThem) {
    ASSERT_EQ(print("WDAILY", "01/03/2024", "29/03/2024", "demo-WDAILY-month"), 0) << demo.ui.lastText();
    const std::string pdf = kept("demo-WDAILY-month.pdf");
    const auto [pageW, pageH] = testsupport::pdfPageSize(pdf);
    EXPECT_NEAR(pageW, 842, 1) << "A4 turned: eleven columns do not fit upright";
    EXPECT_NEAR(pageH, 595, 1);
    const int pages = std::stoi(testsupport::runCommand("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'").output);
    ASSERT_GE(pages, 5);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const std::string one = kept("demo-page.pdf");
        testsupport::runCommand("pdfseparate -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf +
                                "' '" + one + "'");
        std::vector<PdfWord> w = testsupport::pdfWords(one);
        ASSERT_FALSE(w.empty());
        // The owner line (the top line: pdftotext's reading order may begin elsewhere)
        // centred between the margins (0.2 inch each side).
        const double top = std::min_element(w.begin(), w.end(), [](const PdfWord& a, const PdfWord& b) {
                               return a.yMin < b.yMin;
                           })->yMin;
        std::vector<PdfWord> owner = testsupport::wordsAt(w, top);
        EXPECT_NEAR((owner.front().xMin + owner.back().xMax) / 2, pageW / 2, 1.5);
        // The page number at the foot, on the left margin (14.4 pt).
        auto num = std::find_if(w.begin(), w.end(),
                                [&](const PdfWord& x) { return x.text == std::to_string(p) && x.xMin < 60; });
        ASSERT_NE(num, w.end());
        EXPECT_GT(num->yMin, pageH - 72 - 30) << "just above the one-inch bottom margin";
        // The NET column: every number ends where its heading ends.
        auto netHead = std::find_if(w.begin(), w.end(), [&](const PdfWord& x) { return x.text == "NET"; });
        ASSERT_NE(netHead, w.end());
        auto kg = std::find_if(w.begin(), w.end(), [&](const PdfWord& x) {
            return x.text == "(kg)" && x.xMin > netHead->xMax && x.xMin < netHead->xMax + 10;
        });
        ASSERT_NE(kg, w.end());
        int numbers = 0;
        for (const PdfWord& x : w) {
            if (x.yMin > kg->yMax && x.xMin > netHead->xMin - 25 && x.xMax < kg->xMax + 3 &&
                std::isdigit(static_cast<unsigned char>(x.text[0]))) {
                EXPECT_NEAR(x.xMax, kg->xMax, 0.6) << x.text;
                ++numbers;
            }
        }
        EXPECT_GT(numbers, 0);
        // The grand total on the last page only.
        const bool grand = std::any_of(w.begin(), w.end(), [](const PdfWord& x) { return x.text == "GRAND"; });
        EXPECT_EQ(grand, p == pages);
    }
    std::filesystem::remove(kept("demo-page.pdf"));
    // Thai names come out as Thai.
    std::vector<PdfWord> all = testsupport::pdfWords(pdf);
    const std::string thai = testsupport::normaliseThai("ทรายทอง");
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](const PdfWord& x) { return testsupport::normaliseThai(x.text) == thai; }));
}

// The program's --report with a columnar code, as a scheduled job runs it: the options
// narrow the selection, --csv comes beside or instead of --pdf, and what cannot be done is
// refused with the message on stderr.
TEST_F(DemoReportsTest, TheProgramWritesAColumnarReportAndItsCsv) {
    testsupport::TempDir out{"ts-report-cli"};
    const std::string program = std::string(TS_BINARY_DIR) + "/app/truckscale";
    struct Run {
        int rc;
        std::string err;
    };
    auto run = [&](const std::string& args) {
        const std::string errFile = out.file("stderr.txt");
        const int rc = testsupport::runCommand(
                           "env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR TRUCKSCALE_PASSWORD=ADMIN "
                           "TMPDIR='" +
                           out.file("tmp") + "' '" + program + "' '" + demo.folder + "TRUCK.INI' --user admin " + args +
                           " 2>'" + errFile + "' </dev/null")
                           .status;
        return Run{rc, testsupport::TempDir::read(errFile)};
    };
    std::filesystem::create_directories(out.file("tmp"));
    const std::string pdf = out.file("s.pdf"), csv = out.file("s.csv");

    Run r = run("--report scompany --pdf '" + pdf + "' --csv '" + csv +
                "' --from 01/01/2024 --to 31/03/2024 --set cComBeg=C002 --set cComEnd=C002 --set cEject=Y");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(testsupport::runCommand("pdftotext '" + pdf + "' -").output.find("GRAND TOTAL"), std::string::npos);
    auto sums = csvSums(csv);
    EXPECT_EQ(sums.count("detail"), 0u) << "a summary report prints no detail lines";
    ASSERT_FALSE(sums["group"].empty());
    EXPECT_EQ(sums["group"], sums["total"]) << "one company: its group is the whole report";
    const std::string text = testsupport::TempDir::read(csv);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "heading, C002's line, the grand total\n" << text;

    // The CSV copy alone: no PDF asked for, none left behind.
    const std::string day = out.file("day.csv");
    r = run("--report WDAILY --csv '" + day + "' --from 01/03/2024 --to 01/03/2024");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_GT(csvSums(day)["detail"].size(), 0u);
    for (const auto& e : std::filesystem::recursive_directory_iterator(out.file("tmp")))
        EXPECT_NE(e.path().extension(), ".pdf") << e.path() << ": the pages of a CSV-only run are removed";

    const std::pair<std::string, std::pair<int, std::string>> refused[] = {
        {"--report WDAILY", {2, "--pdf OUT.pdf or --csv OUT.csv or --xlsx OUT.xlsx is required"}},
        {"--report DAILY --csv '" + out.file("d.csv") + "'", {2, "A CSV COPY IS MADE OF COLUMNAR REPORTS ONLY"}},
        {"--report WDAILY --pdf '" + pdf + "' --set cNoSuch=1", {2, "NO SELECTION VALUE cNoSuch"}},
        {"--report WDAILY --pdf '" + pdf + "' --from 30/02/2024", {2, "truckscale: --from: not a date: 30/02/2024"}},
        {"--report NOFORMAT --pdf '" + pdf + "'", {1, "REPORT FORMAT NOT FOUND !"}},
    };
    for (const auto& [args, expected] : refused) {
        r = run(args);
        EXPECT_EQ(r.rc, expected.first) << args;
        EXPECT_NE(r.err.find(expected.second), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out.file("d.csv")));
}

// A password typed on the terminal before the prompt shows (a quick typist, a script
// feeding the terminal) is read, not thrown away while the echo goes off.
TEST_F(DemoReportsTest, APasswordTypedAheadOfThePromptIsKept) {
    testsupport::TempDir out{"ts-report-tty"};
    testsupport::PtyPair tty;
    ASSERT_FALSE(tty.slavePath.empty());
    const int held = ::open(tty.slavePath.c_str(), O_RDWR | O_NOCTTY);  // keeps what is typed
    ASSERT_GE(held, 0);
    tty.send("admin\n");
    const std::string csv = out.file("day.csv");
    testsupport::ChildProcess p({"/bin/sh", "-c",
                                 "exec env -u TRUCKSCALE_PASSWORD -u QT_QPA_PLATFORM '" + std::string(TS_BINARY_DIR) +
                                     "/app/truckscale' '" + demo.folder + "TRUCK.INI' --report WDAILY --csv '" + csv +
                                     "' --from 01/03/2024 --to 01/03/2024 --user ADMIN <'" + tty.slavePath + "' 2>'" +
                                     tty.slavePath + "'"});
    EXPECT_NE(tty.receive("Password for ADMIN: ").find("Password for ADMIN: "), std::string::npos);
    p.readAll(30);  // until it ends, or gives up waiting
    p.kill(SIGKILL);
    EXPECT_EQ(p.wait(), 0) << "the program waited for a password already typed";
    EXPECT_TRUE(std::filesystem::exists(csv));
    ::close(held);
}

TEST_F(DemoReportsTest, AStoppedJobLeavesNoFile) {
    const std::string pdf = kept("demo-stopped.pdf");
    std::filesystem::remove(pdf);
    ui::PdfStreamPrinting printing(QString::fromStdString(pdf));
    ports::Canvas* c = printing.begin(ports::PrintRequest{"TRUCK Report", "", true});
    ASSERT_NE(c, nullptr);
    c->text(100, 100, "DRAWN", ports::Align::Left);
    c->newPage();
    c->text(100, 100, "MORE", ports::Align::Left);
    printing.abandon();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(testsupport::sideFilesOf(pdf).empty());

    // A file that cannot be written is a failed job, not a PDF.
    ui::PdfStreamPrinting nowhere(QString::fromStdString(kept("no/such/folder/out.pdf")));
    c = nowhere.begin(ports::PrintRequest{"TRUCK Report", "", true});
    ASSERT_NE(c, nullptr);
    c->text(100, 100, "DRAWN", ports::Align::Left);
    EXPECT_FALSE(nowhere.end());
    EXPECT_FALSE(nowhere.error().isEmpty());
}

}  // namespace
}  // namespace reportstest
