// Tickets in real PDF files: the example script's texts and line where the script puts
// them (read back with pdftotext -bbox and a rendering), Thai in a Thai font; and the
// `truckscale --ticket` command as a program: as a user with a password, with that user's
// rights, every copy audited.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <tuple>

#include "AuditRecords.h"
#include "PdfCheck.h"
#include "PtyPair.h"
#include "SiteUsers.h"
#include "TicketFixture.h"
#include "store/Table.h"
#include "ticket/Proprn.h"
#include "ticket/TicketStyle.h"
#include "ui/PageOutput.h"
#include "ui/PrintFont.h"
#include "ui/QtPrinting.h"
#include "xbase/Cp874.h"
#include "xbase/Expression.h"

namespace {

using namespace tickettest;
using namespace testsupport;

constexpr double kPt = 72.0 / ui::kPageDpi;  // points per device unit

class PdfTest : public TicketFixture {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ticket_pdf_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app_ = nullptr;
};

// The example script of a final ticket. Its paper, 850 and 1100 converted at 200 dpi,
// is 170 x 220 mm; its 7-inch column lies beyond that, so the positions are checked once
// more on letter paper at this resolution (PSIZE 01080 01397: 216 x 279 mm).
std::vector<std::string> exampleScript(const char* psize) {
    return {psize,
            "SAYC3 00030 00400 CHADDR1",
            "SAYR1 00100 00050 'TICKET No. '+WDATA->TICKET2",
            "SAYL2 00150 00700 TRANSFORM(WDATA->W2,'999,999')+' Kg.'",
            "LINE2 00180 00050 00180 00750",
            "SAYR1 00200 00050 BAHT(GTOTAL)",
            "REMARK any text"};
}

TEST_F(PdfTest, TheExampleScriptLandsWhereItSaysInARealPdf) {
    addTransaction(
        {{"STAT", Value::text("2")}, {"TICKET2", Value::text("0000000077")}, {"W2", Value::integer(12500, 6)}});
    publishExampleFigures();
    logIn("SUP", rightsWith({11}));

    auto print = [&](const char* psize, const std::string& name) {
        script("ticket2.txt", exampleScript(psize));
        const std::string pdf = site.dir.file(name);
        ui::PdfPrinting printing(QString::fromStdString(pdf));
        EXPECT_EQ(ticket::PROPRN(cx, printing, weighing::TicketFormat::First), ticket::TicketOutcome::Printed)
            << printing.error().toStdString();
        return pdf;
    };

    // As written: the custom paper, and what lies on it.
    std::string pdf = print("PSIZE 00850 01100", "example.pdf");
    auto [w, h] = pdfPageSize(pdf);
    EXPECT_NEAR(w, 170 / 25.4 * 72, 0.5);
    EXPECT_NEAR(h, 220 / 25.4 * 72, 0.5);
    EXPECT_EQ(wordsAt(pdfWords(pdf), 200 * kPt).size(), 3u);

    pdf = print("PSIZE 01080 01397", "letter.pdf");
    std::tie(w, h) = pdfPageSize(pdf);
    EXPECT_NEAR(w, 216 / 25.4 * 72, 0.5);

    // Texts: left edges, right edges and tops at the converted positions, +-1 pt.
    ticket::TicketStyle style = ticket::ticketStyle(cx.rt());
    ui::QtFontMeasure measure;
    auto width = [&](int font, const std::string& text) {
        return measure.width(style.fonts[static_cast<size_t>(font - 1)], text);
    };
    std::vector<PdfWord> words = pdfWords(pdf);

    const std::string addr = cx.text("CHADDR1");
    int addrLeft = static_cast<int>(800 - width(3, addr) / 2.0);
    auto addrLine = wordsAt(words, 60 * kPt);
    ASSERT_EQ(addrLine.size(), 3u);
    EXPECT_NEAR(addrLine.front().xMin, addrLeft * kPt, 1.0);
    EXPECT_NEAR(addrLine.back().xMax, (addrLeft + width(3, addr)) * kPt, 1.0);
    EXPECT_EQ(addrLine[1].text, "WEIGHBRIDGE");

    auto numberLine = wordsAt(words, 200 * kPt);
    ASSERT_EQ(numberLine.size(), 3u);
    EXPECT_EQ(numberLine[2].text, "0000000077");
    EXPECT_NEAR(numberLine.front().xMin, 100 * kPt, 1.0);
    EXPECT_NEAR(numberLine.back().xMax, (100 + width(1, "TICKET No. 0000000077")) * kPt, 1.0);

    auto weightLine = wordsAt(words, 300 * kPt);
    ASSERT_EQ(weightLine.size(), 2u);
    EXPECT_EQ(weightLine[0].text, "12,500");
    EXPECT_EQ(weightLine[1].text, "Kg.");
    EXPECT_NEAR(weightLine.back().xMax, 1400 * kPt, 1.0) << "SAYL ends at its column";
    EXPECT_NEAR(weightLine.front().xMin, (1400 - width(2, " 12,500 Kg.") + width(2, " ")) * kPt, 1.0);

    const std::string baht = xbase::evaluate(cx.rt(), "BAHT(GTOTAL)").str();
    auto thaiLine = wordsAt(words, 400 * kPt);
    ASSERT_FALSE(thaiLine.empty());
    std::string thai;
    for (const PdfWord& wd : thaiLine) thai += wd.text;
    EXPECT_EQ(normaliseThai(thai), normaliseThai(xbase::cp874ToUtf8(baht)));
    EXPECT_NEAR(thaiLine.front().xMin, 100 * kPt, 1.0);
    EXPECT_NEAR(thaiLine.back().xMax, (100 + width(1, baht)) * kPt, 1.5);

    // The Thai glyphs come from an embedded Thai font (EucrosiaUPC is Norasi here).
    std::string fonts = runCommand("pdffonts '" + pdf + "'").output;
    EXPECT_NE(fonts.find("Norasi"), std::string::npos) << fonts;

    // The line: pen 2 is 3 units wide, at row 360 from column 100 to 1500 (a rendering
    // at the page's own resolution, one pixel a unit).
    GreyImage img = renderGrey(pdf, ui::kPageDpi, site.dir.path());
    ASSERT_GT(img.width, 1500);
    int dark = 0;
    for (int x = 104; x <= 1496; ++x) dark += img.at(x, 360) < 100;
    EXPECT_EQ(dark, 1496 - 104 + 1);
    for (int y : {355, 365}) EXPECT_GT(img.at(800, y), 200) << y;
    EXPECT_GT(img.at(95, 360), 200);
    EXPECT_GT(img.at(1506, 360), 200);
}

// ---------------------------------------------------------------- the command

class TicketCliTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"ts-ticket-cli"};
    std::string site = dir.path() + "/site";
    std::string program = std::string(TS_BINARY_DIR) + "/app/truckscale";

    struct Run {
        int rc;
        std::string err;
    };
    // As a scheduled job runs it: no terminal, the password in TRUCKSCALE_PASSWORD (none
    // when `password` is null), no runtime folder set, the display decided by the program.
    Run run(const std::string& args, const char* password = "ADMIN") {
        std::string errFile = dir.file("stderr.txt");
        std::string env = "env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM -u TRUCKSCALE_PASSWORD ";
        if (password) env += "TRUCKSCALE_PASSWORD='" + std::string(password) + "' ";
        int rc = runCommand(env + "'" + program + "' " + args + " </dev/null 2>'" + errFile + "'").status;
        return {rc, testsupport::TempDir::read(errFile)};
    }
    std::vector<std::string> audit() { return testsupport::auditRecords(site); }
    double copies(int recno, const char* counter) {
        auto w = store::Table::open(site + "/WData", store::OpenMode{true, true});
        w->goTo(static_cast<std::uint32_t>(recno));
        return w->get(counter).num();
    }
    // A user of the site with a password and the given rights; deleted when asked.
    void addUser(const std::string& code, const std::string& password, const std::string& rights,
                 bool deleted = false) {
        testsupport::addUser(site, {code, password, rights, code, deleted});
    }

    void SetUp() override {
        int rc = runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + program + "' --new-site '" +
                            site + "' --demo >/dev/null 2>&1")
                     .status;
        ASSERT_EQ(rc, 0);
        // Two weighings, as the weighing screen stores them.
        store::OpenMode m;
        auto w = store::Table::open(site + "/WData", m);
        w->addIndex(site + "/wdata.ntx");
        auto add = [&](std::initializer_list<std::pair<const char*, Value>> fields) {
            ASSERT_TRUE(w->append());
            for (const auto& [name, v] : fields) w->put(name, v);
            w->commit();
            w->unlock();
        };
        add({{"STAT", Value::text("2")},
             {"TRUCK", Value::text("81-5678")},
             {"CARTYPE", Value::text("10W")},
             {"COMPANY", Value::text("C002")},
             {"PRODUCT", Value::text("SAND")},
             {"FACTOR", Value::text("2")},
             {"VATCASE", Value::text("Y")},
             {"PRICE", Value::number(350, 7, 4)},
             {"RATE", Value::number(1000, 6, 3)},
             {"VAT_R", Value::number(7, 7, 2)},
             {"TICKET1", Value::text("0000000001")},
             {"DAYIN", Value::date(xbase::dateFromYmd(2024, 3, 5))},
             {"TMIN", Value::text("08:15:20")},
             {"W1", Value::integer(31040, 6)},
             {"TICKET2", Value::text("0000000001")},
             {"DAYOUT", Value::date(xbase::dateFromYmd(2024, 3, 5))},
             {"TMOUT", Value::text("09:02:47")},
             {"W2", Value::integer(12380, 6)},
             {"STAFF", Value::text("ADMIN")},
             {"PRINT2", Value::integer(1, 2)}});
        add({{"STAT", Value::text("1")},
             {"TRUCK", Value::text("70-1234")},
             {"CARTYPE", Value::text("6W")},
             {"COMPANY", Value::text("C001")},
             {"TICKET1", Value::text("0000000002")},
             {"DAYIN", Value::date(xbase::dateFromYmd(2024, 3, 5))},
             {"TMIN", Value::text("10:41:03")},
             {"W1", Value::integer(18450, 6)}});
        w->close();
    }
    std::string text(const std::string& pdf) { return runCommand("pdftotext -layout '" + pdf + "' -").output; }
};

TEST_F(TicketCliTest, PrintsTheDemoTicketsToPdf) {
    const std::string ini = site + "/TRUCK.INI";
    Run r = run("'" + ini + "' --ticket 0000000001 --pdf '" + dir.file("t2.pdf") + "' --user ADMIN");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string t = text(dir.file("t2.pdf"));
    for (const char* expected : {"DEMO WEIGHBRIDGE CO., LTD.", "WEIGHING TICKET", "81-5678", "31,040", "12,380",
                                 "18,660 Kg.", "6,988.17", "WEIGHED BY ADMIN"})
        EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    // The amount in Thai words.
    EXPECT_NE(normaliseThai(t).find(normaliseThai("หกพันเก้าร้อยแปดสิบแปดบาทสิบเจ็ดสตางค์")), std::string::npos);
    // The logo is on the page.
    EXPECT_NE(runCommand("pdfimages -list '" + dir.file("t2.pdf") + "'").output.find(" 280   180 "), std::string::npos);

    // The "X" slip of the weigh-in, by a number without its zeros, the user and the
    // password in any letter case.
    r = run("'" + ini + "' --ticket 2 --x --user admin --pdf '" + dir.file("t1x.pdf") + "'", "admin");
    ASSERT_EQ(r.rc, 0) << r.err;
    t = text(dir.file("t1x.pdf"));
    EXPECT_NE(t.find("0000000002"), std::string::npos) << t;
    EXPECT_NE(t.find("WAITING FOR WEIGH-OUT"), std::string::npos) << t;
    auto [w, h] = pdfPageSize(dir.file("t1x.pdf"));
    EXPECT_NEAR(w, 80 / 25.4 * 72, 0.5) << "the compact slip is 80 mm wide";
}

TEST_F(TicketCliTest, FailuresGoToStderrWithExitCodeOne) {
    const std::string ini = site + "/TRUCK.INI";
    Run r = run("'" + ini + "' --ticket 99 --pdf '" + dir.file("x.pdf") + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "FIND NOT FOUND !\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));

    std::filesystem::remove(site + "/ticket1X.txt");
    r = run("'" + ini + "' --ticket 2 --x --pdf '" + dir.file("x.pdf") + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "TICKET FORMAT NOT FOUND !\n");

    r = run("'" + ini + "' --ticket 2 --pdf '" + dir.file("no/such/dir/x.pdf") + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;

    r = run("'" + ini + "' --ticket 1 --user NOBODY --pdf '" + dir.file("x.pdf") + "'");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "INCORRECT USER AND PASSWORD !\n");

    r = run("'" + ini + "' --ticket 1 --user ADMIN");
    EXPECT_EQ(r.rc, 2) << "no --pdf";

    // A typo in a formula the showing of the record runs names its key of TRUCK.INI.
    ASSERT_EQ(runCommand("sed -i 's/^Value1=.*/Value1=W1 +* 2/' '" + ini + "'").status, 0);
    r = run("'" + ini + "' --ticket 1 --pdf '" + dir.file("x.pdf") + "' --user ADMIN");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Error BASE/1449  Syntax error: & in TRUCK.INI [Condition] Value1\n");
}

// The command acts as a user of the site, never as the first one without a password: the
// user's code on the command line, the password from the environment (or the terminal,
// below), checked as the log-in checks it; the user's rights then apply as on the screen.
TEST_F(TicketCliTest, TheCommandRunsAsAUserWithAPassword) {
    const std::string ini = site + "/TRUCK.INI";
    const std::string pdf = dir.file("x.pdf");
    addUser("CLERK", "CLERK1", std::string(1, '\x02'));        // right 1 only
    addUser("GONE", "GONE1", core::allRights(), true);         // deleted
    addUser("READER", "READ1", testsupport::rightsWith({2}));  // reports only
    const struct {
        std::string args;
        const char* password;
        int rc;
        const char* err;
    } cases[] = {
        {"--ticket 1", "ADMIN", 2, "truckscale: --user CODE is required"},
        {"--ticket 1 --user ADMIN", "WRONG", 1, "INCORRECT USER AND PASSWORD !\n"},
        {"--ticket 1 --user ADMIN", nullptr, 1,
         "truckscale: no password for ADMIN: set TRUCKSCALE_PASSWORD or run on a terminal\n"},
        {"--ticket 1 --user GONE", "GONE1", 1, "INCORRECT USER AND PASSWORD !\n"},
        // Ticket 1 has a paper copy already: a further copy needs the re-print right.
        {"--ticket 1 --user CLERK", "CLERK1", 1, "YOU HAVE NO AUTHORITY !\n"},
        // Even a first copy is a weighing's ticket: not for a user who may not weigh.
        {"--ticket 2 --user READER", "READ1", 1, "YOU HAVE NO AUTHORITY !\n"},
    };
    for (const auto& c : cases) {
        Run r = run("'" + ini + "' " + c.args + " --pdf '" + pdf + "'", c.password);
        EXPECT_EQ(r.rc, c.rc) << c.args;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.args << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.args;
    }
    EXPECT_TRUE(audit().empty());

    // The weigh-in slip has no paper copy yet: the clerk may have it.
    EXPECT_EQ(run("'" + ini + "' --ticket 2 --user CLERK --pdf '" + pdf + "'", "clerk1").rc, 0);

    // Asked on the terminal when the environment does not give it.
    testsupport::PtyPair tty;
    ASSERT_FALSE(tty.slavePath.empty());
    testsupport::ChildProcess p({"/bin/sh", "-c",
                                 "exec env -u TRUCKSCALE_PASSWORD -u QT_QPA_PLATFORM '" + program + "' '" + ini +
                                     "' --ticket 2 --user ADMIN --pdf '" + dir.file("tty.pdf") + "' <'" +
                                     tty.slavePath + "' 2>'" + tty.slavePath + "'"});
    EXPECT_NE(tty.receive("Password for ADMIN: ").find("Password for ADMIN: "), std::string::npos);
    tty.send("admin\n");
    EXPECT_EQ(p.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("tty.pdf")));
}

// Two PDF copies of the same ticket: neither is a paper copy, so PRINT2 stays as it was
// (both say "COPY 2" after the one paper copy), and each leaves an audit record "PDF COPY" with the
// paper copies so far and the ticket's number, under the user who made it.
TEST_F(TicketCliTest, EveryPdfCopyIsAuditedAndNoneIsCounted) {
    const std::string ini = site + "/TRUCK.INI";
    for (const char* out : {"a.pdf", "b.pdf"})
        ASSERT_EQ(run("'" + ini + "' --ticket 1 --user ADMIN --pdf '" + dir.file(out) + "'").rc, 0);
    for (const char* out : {"a.pdf", "b.pdf"})
        EXPECT_NE(text(dir.file(out)).find("COPY 2"), std::string::npos) << out << ": the same copy, one paper one";
    EXPECT_EQ(copies(1, "PRINT2"), 1);
    EXPECT_EQ(copies(1, "PRINT1"), 0);
    EXPECT_EQ(audit(), (std::vector<std::string>{"PDF COPY|1 copys|0000000001|0000000001|ADMIN",
                                                 "PDF COPY|1 copys|0000000001|0000000001|ADMIN"}));
}

}  // namespace
