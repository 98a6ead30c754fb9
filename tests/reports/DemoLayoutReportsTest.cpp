// The demo site's page-layout reports (DAILY, the in-process report, COD01..COD07) on the
// demo data, each to a real PDF kept in the build folder (build/tests/reports/
// demo-<CODE>.pdf, to look at), read back with poppler's tools: the words where the
// layout puts them, Thai included, the amounts in Thai words, the ruled boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DemoSite.h"
#include "PdfApp.h"
#include "PdfCheck.h"
#include "ports/RecordingCanvas.h"
#include "reports/ReportCommand.h"
#include "ui/PdfStream.h"
#include "ui/PrintStyle.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Expression.h"

namespace reportstest {
namespace {

using testsupport::PdfWord;

class DemoLayoutReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pdfApp(); }

    DemoSite demo;

    static std::string kept(const std::string& name) { return std::string(TS_BINARY_DIR) + "/tests/reports/" + name; }

    int print(const std::string& code, const std::string& name, const std::string& from = {},
              const std::string& to = {}, std::vector<std::pair<std::string, std::string>> values = {}) {
        reports::ReportCommand c;
        c.report = code;
        c.from = xbase::dateArgument(from);
        c.to = xbase::dateArgument(to);
        c.values = std::move(values);
        const std::string pdf = kept(name + ".pdf");
        std::filesystem::remove(pdf);
        ui::PdfStreamPrinting printing(QString::fromStdString(pdf));
        return reports::runReportCommand(demo.cx, printing, c);
    }

    static int pages(const std::string& pdf) {
        return std::stoi(testsupport::runCommand("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'").output);
    }

    // The words of one page.
    static std::vector<PdfWord> pageWords(const std::string& pdf, int page) {
        const std::string one = pdf + "-page.pdf";
        testsupport::runCommand("pdfseparate -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                                "' '" + one + "'");
        std::vector<PdfWord> w = testsupport::pdfWords(one);
        std::filesystem::remove(one);
        return w;
    }

    static double number(const std::string& text) {
        std::string digits;
        for (char ch : text)
            if (ch != ',') digits += ch;
        return std::stod(digits);
    }

    static const PdfWord* find(const std::vector<PdfWord>& words, const std::string& text, double after = -1) {
        for (const PdfWord& w : words)
            if (w.text == text && w.yMin > after) return &w;
        return nullptr;
    }
};

TEST_F(DemoLayoutReportsTest, EveryDemoPageLayoutReportPrints) {
    const struct {
        const char* code;
        const char* from;
        const char* to;
        const char* word;  // a word it must print
    } cases[] = {
        {"DAILY", "04/03/2024", "09/03/2024", "GRAND"},
        {"INPROC", "", "", "SITE:"},
        {"COD01", "", "", "PICKUP"},
        {"COD02", "", "", "C002"},
        {"COD03", "", "", "CASSAVA"},
        {"COD04", "", "", "G02"},
        {"COD05", "", "", "HINO"},
        {"COD06", "", "", "COD07"},
        {"COD07", "", "", "YYYYYYYYYYYYYY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(print(c.code, std::string("demo-") + c.code, c.from, c.to), 0) << demo.ui.lastText();
        const std::string pdf = kept(std::string("demo-") + c.code + ".pdf");
        const auto [w, h] = testsupport::pdfPageSize(pdf);
        EXPECT_NEAR(w, 595, 1) << "A4 upright";
        EXPECT_NEAR(h, 842, 1);
        std::vector<PdfWord> words = testsupport::pdfWords(pdf);
        EXPECT_NE(find(words, c.word), nullptr) << c.word;
        EXPECT_NE(find(words, "DEMO"), nullptr) << "the owner's name heads the page";
    }
}

// Every demo page-layout report over a month of data, with the demo's settings and with
// the settings' defaults (60 lines and a feed of 5): no text and no rule below the page's
// bottom margin or above its top; a section that does not fit goes to the next page.
TEST_F(DemoLayoutReportsTest, NothingIsDrawnOutsideThePrintableArea) {
    for (bool defaults : {false, true}) {
        if (defaults) {
            demo.cx.setText("CPAGEL", "60");
            demo.cx.setText("CPLENGHT", "5");
        }
        for (const char* code : {"DAILY", "INPROC", "COD01", "COD02", "COD03", "COD05", "COD06", "COD07"}) {
            SCOPED_TRACE(std::string(code) + (defaults ? " with the defaults" : " with the demo's settings"));
            reports::ReportCommand c;
            c.report = code;
            c.from = xbase::dateArgument("01/03/2024");
            c.to = xbase::dateArgument("31/03/2024");
            ports::RecordingPrinting printing;
            ASSERT_EQ(reports::runReportCommand(demo.cx, printing, c), 0) << demo.ui.lastText();
            ASSERT_EQ(printing.jobs.size(), 1u);
            ports::RecordingCanvas& canvas = *printing.jobs[0].canvas;
            const double bottomMargin = ui::reportBottomMargin(demo.cx.rt());
            size_t pageNo = 0;
            for (const ports::RecordedPage& page : canvas.pages) {
                ++pageNo;
                const int limit = static_cast<int>(std::lround(page.lengthTenthsMm / 254.0 * canvas.dpiY())) -
                                  static_cast<int>(std::lround(bottomMargin * canvas.dpiY()));
                for (const ports::CanvasOp& op : page.ops) {
                    int top = op.y, bottom = op.y;
                    if (op.kind == ports::CanvasOp::Kind::Text) {
                        canvas.setFont(op.font);
                        const ports::TextMetrics m = canvas.textMetrics();
                        bottom = op.y + m.ascent + m.descent;
                    } else if (op.kind == ports::CanvasOp::Kind::Line) {
                        top = std::min(op.y, op.y2);
                        bottom = std::max(op.y, op.y2);
                    }
                    EXPECT_LE(bottom, limit) << "page " << pageNo << ": " << op.describe();
                    EXPECT_GE(top, 0) << "page " << pageNo << ": " << op.describe();
                }
            }
            EXPECT_GT(canvas.pages.size(), 0u);
        }
    }
}

// The daily report over a week: its rows a line apart in their columns, the grand total
// the sum of the rows with its amount in Thai words, and the boxes ruled.
TEST_F(DemoLayoutReportsTest, TheDailyReportsWordsAndRulesStandWhereItsLayoutPutsThem) {
    ASSERT_EQ(print("DAILY", "demo-DAILY-week", "04/03/2024", "09/03/2024"), 0) << demo.ui.lastText();
    const std::string pdf = kept("demo-DAILY-week.pdf");
    // The demo site's 45 lines and a feed of 5 on A4 at 200 dots an inch: 2,339 / 50 = 46
    // dots a line; the left offset is half an inch.
    const double line = 46 * 72.0 / 200, left = 0.5 * 72;
    auto at = [&](double inches) { return left + inches * 72; };
    const int n = pages(pdf);
    ASSERT_GE(n, 2);
    double amounts = 0, grand = -1;
    std::string words;
    int rows = 0;
    for (int p = 1; p <= n; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        std::vector<PdfWord> w = pageWords(pdf, p);
        const PdfWord* heading = find(w, "TICKET");
        ASSERT_NE(heading, nullptr);
        EXPECT_NEAR(heading->xMin, at(0.08), 0.5);
        const PdfWord* page = find(w, std::to_string(p));
        ASSERT_NE(page, nullptr);
        EXPECT_NEAR(page->xMax, at(7.25), 0.6) << "PAGE n ends at the table's right edge";
        const PdfWord* owner = find(w, "DEMO");
        ASSERT_NE(owner, nullptr);
        std::vector<PdfWord> title = testsupport::wordsAt(w, owner->yMin);
        EXPECT_NEAR((title.front().xMin + title.back().xMax) / 2, at(3.62), 1) << "the owner's name centred";
        for (const PdfWord& x : w) {
            const bool ticket = x.text.size() == 10 && x.text.find_first_not_of("0123456789") == std::string::npos;
            if (!ticket) continue;
            ++rows;
            EXPECT_NEAR(x.xMin, at(0.08), 0.5);
            // Every row stands a whole number of lines below the heading row.
            const double lines = (x.yMin - heading->yMin) / line;
            EXPECT_NEAR(lines, std::round(lines), 0.01) << x.text;
            // Its amount ends at 7.17 inches; the net weight at 4.92.
            std::vector<PdfWord> row = testsupport::wordsAt(w, x.yMin);
            ASSERT_GE(row.size(), 6u);
            EXPECT_NEAR(row.back().xMax, at(7.17), 0.6);
            amounts += number(row.back().text);
            EXPECT_TRUE(std::any_of(row.begin(), row.end(),
                                    [&](const PdfWord& c) { return std::abs(c.xMax - at(4.92)) < 0.6; }));
        }
        if (const PdfWord* g = find(w, "GRAND")) {
            std::vector<PdfWord> total = testsupport::wordsAt(w, g->yMin);
            grand = number(total.back().text);
            const PdfWord* thai = nullptr;
            for (const PdfWord& x : w)
                if (x.yMin > g->yMin + line / 2 && x.text.rfind("(", 0) == 0 && (!thai || x.yMin < thai->yMin))
                    thai = &x;
            ASSERT_NE(thai, nullptr);
            words = thai->text;
        }
        EXPECT_EQ(find(w, "GRAND") != nullptr, p == n) << "T on the last page only";
    }
    EXPECT_EQ(rows, 49);
    EXPECT_NEAR(grand, amounts, 0.005);
    const std::string baht =
        xbase::cp874ToUtf8(xbase::evaluate(demo.cx.rt(), "BAHT(" + std::to_string(grand) + ")").str());
    EXPECT_EQ(testsupport::normaliseThai(words), testsupport::normaliseThai("(" + baht + ")"));

    // The boxes: the left edge and a column rule are drawn down the whole table, across the
    // rows; 200 dots an inch gives the pen of one dot a whole pixel.
    testsupport::TempDir dir;
    testsupport::GreyImage img = testsupport::renderGrey(pdf, 200, dir.path());
    std::vector<PdfWord> w = pageWords(pdf, 1);
    const PdfWord* heading = find(w, "TICKET");
    ASSERT_NE(heading, nullptr);
    auto dark = [&](double xInches, int y) {
        const int x = static_cast<int>(std::lround((0.5 + xInches) * 200));
        return std::min({img.at(x - 1, y), img.at(x, y), img.at(x + 1, y)}) < 128;
    };
    const int top = static_cast<int>(heading->yMin * 200 / 72) + 5, bottom = top + 40 * 46;
    int edge = 0, column = 0;
    for (int y = top; y < bottom; ++y) {
        edge += dark(0, y);
        column += dark(0.95, y);
    }
    EXPECT_GT(edge, (bottom - top) * 99 / 100) << "the left edge runs down the table";
    EXPECT_GT(column, (bottom - top) / 2) << "the ticket column's rule stops only at the bands and totals";
    EXPECT_LT(column, bottom - top) << "and does stop there";
}

// The program's --report on a new demo site, as a scheduled job runs it: the user's
// password from the environment, right 2, the exit codes, no file for nothing printed.
TEST(ReportCliTest, TheProgramPrintsAReportAsTheUserNamed) {
    testsupport::TempDir dir{"ts-report-cli"};
    const std::string site = dir.path() + "/site";
    const std::string program = std::string(TS_BINARY_DIR) + "/app/truckscale";
    ASSERT_EQ(testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + program +
                                      "' --new-site '" + site + "' --demo >/dev/null 2>&1")
                  .status,
              0);
    struct Run {
        int rc;
        std::string err;
    };
    auto run = [&](const std::string& password, const std::string& args) {
        const std::string errFile = dir.file("stderr.txt");
        const std::string env = "env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR " +
                                (password.empty() ? "-u TRUCKSCALE_PASSWORD" : "TRUCKSCALE_PASSWORD=" + password);
        const int rc = testsupport::runCommand(env + " '" + program + "' '" + site + "/TRUCK.INI' " + args + " 2>'" +
                                               errFile + "' </dev/null")
                           .status;
        return Run{rc, testsupport::TempDir::read(errFile)};
    };
    const std::string pdf = dir.file("out.pdf");

    Run r = run("ADMIN", "--report COD01 --pdf '" + pdf + "' --user admin");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(testsupport::runCommand("pdftotext '" + pdf + "' -").output.find("PICKUP"), std::string::npos);

    // The demo site has no weighings yet: nothing to print, no file, exit code 3.
    std::filesystem::remove(pdf);
    r = run("ADMIN", "--report DAILY --pdf '" + pdf + "' --user ADMIN --from 01/01/2024");
    EXPECT_EQ(r.rc, 3);
    EXPECT_EQ(r.err, "OUT OF DATA !\n");
    r = run("ADMIN", "--report INPROC --pdf '" + pdf + "' --user ADMIN");
    EXPECT_EQ(r.rc, 3);
    EXPECT_EQ(r.err, "Out of data !\n");
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // A wrong password, no password to be had, no user at all.
    r = run("WRONG", "--report COD01 --pdf '" + pdf + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "INCORRECT USER AND PASSWORD !\n");
    r = run("", "--report COD01 --pdf '" + pdf + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("TRUCKSCALE_PASSWORD"), std::string::npos) << r.err;
    r = run("ADMIN", "--report COD01 --pdf '" + pdf + "'");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("--user CODE is required"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // Arguments the command does not take.
    r = run("ADMIN", "--report COD01 --user ADMIN");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("--pdf OUT.pdf or --csv OUT.csv or --xlsx OUT.xlsx is required"), std::string::npos) << r.err;
    r = run("ADMIN", "--report COD01 --pdf '" + pdf + "' --user ADMIN --set cCodBeg");
    EXPECT_EQ(r.rc, 2);
}

}  // namespace
}  // namespace reportstest
