// Printing to named printers end to end: a private print server (cupsd on a socket of
// its own, queues that keep every job's data) stands in for the site's printers: a raw
// queue, a 360 dpi dot-matrix and a 600 dpi laser (their resolution said by their PPD
// files). The job goes to the printer found by name without asking; a ticket is laid out
// in the chosen printer's own dots, so its fonts keep their size in dots; raw printer data
// reaches the queue byte for byte where the script put it, before, between or after the
// pages, also when the ticket is printed from the preview. Skipped when the CUPS server
// is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPrinterInfo>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QAction>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolBar>

#include "PdfCheck.h"
#include "QtTestApp.h"
#include "TestContext.h"
#include "ports/Ui.h"
#include "ticket/ScriptPlayer.h"
#include "ticket/TicketStyle.h"
#include "ui/PrintPreview.h"
#include "ui/QtPrinting.h"

extern char** environ;

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class PrintServer {
public:
    PrintServer() : dir_("ts-cups") {
        if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/sbin/lpadmin")) return;
        const std::string d = dir_.path();
        for (const char* sub : {"etc", "spool", "cache", "run", "tmp", "log", "out"})
            fs::create_directories(d + "/" + sub);
        fs::permissions(d, fs::perms::all);
        for (const auto& e : fs::directory_iterator(d)) fs::permissions(e.path(), fs::perms::all);
        testsupport::TempDir::write(d + "/etc/cups-files.conf",
                                    "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nCacheDir " + d +
                                        "/cache\nStateDir " + d + "/run\nTempDir " + d +
                                        "/tmp\nServerBin /usr/lib/cups\n"
                                        "DataDir /usr/share/cups\nAccessLog " +
                                        d + "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                                        "/log/page_log\nPrintcap " + d + "/printcap\nFileDevice Yes\n");
        testsupport::TempDir::write(d + "/etc/cupsd.conf",
                                    "Listen " + socket() +
                                        "\nLogLevel info\nWebInterface No\nBrowsing No\nPreserveJobFiles Yes\n"
                                        "PreserveJobHistory Yes\n<Location />\n  Order allow,deny\n  Allow all\n"
                                        "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                        "  </Limit>\n</Policy>\n");
        std::string conf = d + "/etc/cupsd.conf", files = d + "/etc/cups-files.conf";
        const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = -1;
            return;
        }
        for (int i = 0; i < 100 && !fs::exists(socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const char* queue : {"Office-Laser", "TICKETX-thermal", "TICKET", "TICKET-2"})
            lp("lpadmin -p '" + std::string(queue) + "' -E -v 'file:" + d + "/out/q.prn' -m raw");
        // Printers that say their resolution (and take the PDF pages as they are).
        for (int dpi : {360, 600}) {
            const std::string ppd = d + "/etc/p" + std::to_string(dpi) + ".ppd";
            testsupport::TempDir::write(ppd, ppdText(dpi));
            lp("lpadmin -p 'DOTS" + std::to_string(dpi) + "' -E -v 'file:" + d + "/out/q.prn' -P '" + ppd + "'");
        }
        ready_ = !lp("lpstat -p").empty();
    }
    ~PrintServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool ready() const { return ready_; }
    std::string socket() const { return dir_.path() + "/cups.sock"; }
    std::string lp(const std::string& cmd) const {
        return runCommand("CUPS_SERVER='" + socket() + "' " + cmd + " 2>/dev/null").output;
    }
    // The number of the last job the server has taken (0 before the first).
    int lastJob() const {
        int last = 0;
        for (const auto& e : fs::directory_iterator(dir_.path() + "/spool")) {
            const std::string name = e.path().filename().string();
            if (name.size() == 10 && name[0] == 'd' && name.substr(6) == "-001")
                last = std::max(last, std::stoi(name.substr(1, 5)));
        }
        return last;
    }
    // What job n holds: "PDF" for a page, else its bytes (so that a failure shows them).
    std::string job(int n) const {
        std::string d = jobData(n);
        return d.rfind("%PDF-", 0) == 0 ? "PDF" : d;
    }
    // The data of job n (1-based) as the server spooled it; waits for it to arrive.
    std::string jobData(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/spool/d%05d-001", n);
        for (int i = 0; i < 100; ++i) {
            if (fs::exists(dir_.path() + name)) return testsupport::TempDir::read(dir_.path() + name);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    // The number of jobs a queue has taken.
    int jobsOf(const std::string& queue) const {
        std::string out = lp("lpstat -W all -o '" + queue + "'");
        int n = 0;
        for (size_t at = 0; (at = out.find(queue + "-", at)) != std::string::npos; ++at) ++n;
        return n;
    }

private:
    // A PPD for a printer of `dpi` dots per inch that takes PDF as it is.
    static std::string ppdText(int dpi) {
        const std::string r = std::to_string(dpi);
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"DOTS" +
               r + ".PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Dots " + r + ")\"\n*ModelName: \"Dots " + r +
               "\"\n*ShortNickName: \"Dots " + r + "\"\n*NickName: \"Dots " + r +
               "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
               "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
               "*cupsVersion: 2.4\n*cupsFilter: \"application/pdf 0 -\"\n"
               "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
               "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
               "*PaperDimension A4/A4: \"595 842\"\n*OpenUI *Resolution/Resolution: PickOne\n"
               "*OrderDependency: 10 AnySetup *Resolution\n*DefaultResolution: " +
               r + "dpi\n*Resolution 180dpi/180 dpi: \"<</HWResolution[180 180]>>setpagedevice\"\n*Resolution " + r +
               "dpi/" + r + " dpi: \"<</HWResolution[" + r + " " + r + "]>>setpagedevice\"\n*CloseUI: *Resolution\n";
    }

    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

class CupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new PrintServer;
        if (!server_->ready()) return;
        setenv("CUPS_SERVER", server_->socket().c_str(), 1);
        testsupport::qtApp();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->ready()) GTEST_SKIP() << "the CUPS server (cups-daemon) is not installed";
    }
    static inline PrintServer* server_ = nullptr;
    ports::RecordingUi ui;
};

TEST_F(CupsTest, TheTicketGoesToItsPrinterWithTheRawDataFirst) {
    const int base = server_->lastJob();
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains("TICKET"));
    ui::QtPrinting p(ui);
    p.choosePrinter = [](QPrinter&) {
        ADD_FAILURE() << "a printer of that name exists: no dialog";
        return false;
    };
    ports::Canvas* c = p.begin({"TICKET PRINTING", "ticket", false});
    ASSERT_NE(c, nullptr);
    const std::string raw(
        "\x1b"
        "C"
        "\x00"
        "\x21"
        "\x1b"
        "p"
        "\x00\x19\xfa",
        9);  // form length, drawer
    c->raw(raw);
    c->setFont({"EucrosiaUPC", 16, 50});
    c->text(100, 100, "WEIGHING TICKET 0000000001");
    ASSERT_TRUE(p.end());
    EXPECT_TRUE(ui.shown.empty()) << "no beep, no message";
    EXPECT_EQ(server_->jobData(base + 1), raw) << "the site's printer commands, unchanged";
    std::string page = server_->jobData(base + 2);
    EXPECT_EQ(page.substr(0, 5), "%PDF-") << "then the page";
    EXPECT_EQ(server_->jobsOf("TICKET"), 2);
    EXPECT_EQ(server_->jobsOf("TICKET-2"), 0) << "the exact name comes first";

    // "TICKETX": no queue has that name exactly; the first containing it takes the job.
    ASSERT_NE(p.begin({"TICKET PRINTING", "TICKETX", false}), nullptr);
    ASSERT_TRUE(p.end());
    EXPECT_EQ(server_->jobData(base + 3).substr(0, 5), "%PDF-");
    EXPECT_EQ(server_->jobsOf("TICKETX-thermal"), 1);
}

// The height of the word "TICKET" in a PDF, in points.
double wordHeight(const std::string& pdf) {
    for (const PdfWord& w : pdfWords(pdf))
        if (w.text == "TICKET") return w.yMax - w.yMin;
    return 0;
}

// A ticket line in ticket font 1 and a line with pen 2, played by the ticket script
// player on a 360 dpi and a 600 dpi printer: each page is laid out in that printer's own
// dots, so the positions (hundredths of an inch) land where they did, and the font and
// the pen, given in dots, come out smaller by the resolution; a PDF file keeps 200.
TEST_F(CupsTest, TicketsAreLaidOutInTheChosenPrintersOwnDots) {
    testsupport::SiteContext site;
    const ticket::TicketStyle style = ticket::ticketStyle(site.cx.rt());
    const std::vector<std::string> script = {"SAYR1 00100 00050 'TICKET No. 0000000001'",
                                             "LINE2 00200 00050 00200 00750"};
    auto play = [&](ports::Canvas& c) {
        ticket::ScriptPlayer player(site.cx, c, style);
        for (const std::string& line : script) player.play(line);
    };
    const std::string pdf = site.dir.file("file.pdf");
    ui::PdfPrinting file(QString::fromStdString(pdf));
    ports::Canvas* c = file.begin({"TICKET PRINTING", "", false});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dpiY(), 200);
    play(*c);
    ASSERT_TRUE(file.end());
    const double at200 = wordHeight(pdf);
    ASSERT_GT(at200, 0);

    for (int dpi : {360, 600}) {
        SCOPED_TRACE(dpi);
        const int job = server_->lastJob() + 1;
        ui::QtPrinting p(ui);
        c = p.begin({"TICKET PRINTING", "DOTS" + std::to_string(dpi), false});
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->dpiX(), dpi);
        EXPECT_EQ(c->dpiY(), dpi);
        play(*c);
        ASSERT_TRUE(p.end());
        const std::string out = site.dir.file("dots" + std::to_string(dpi) + ".pdf");
        testsupport::TempDir::write(out, server_->jobData(job));
        const std::vector<PdfWord> words = pdfWords(out);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words[0].text, "TICKET");
        EXPECT_NEAR(words[0].xMin, 36.0, 1.0) << "half an inch from the left";
        EXPECT_NEAR(wordHeight(out) / at200, 200.0 / dpi, 0.03 * 200.0 / dpi) << "the font's dots are the printer's";
        // Pen 2 is 3 dots wide: a line as thin as 3 of this printer's dots, 2 inches down.
        GreyImage img = renderGrey(out, dpi, site.dir.path());
        int dark = 0;
        for (int y = 2 * dpi - 8; y <= 2 * dpi + 8; ++y) dark += img.at(dpi, y) < 128;
        EXPECT_NEAR(dark, 3, 1);
    }
}

// Raw printer data is sent where the script put it relative to the drawn pages: ahead of
// a page it comes before, after the page it follows (a cutter or a cash drawer at the end
// of a ticket), between two pages between them.
TEST_F(CupsTest, RawDataKeepsItsPlaceAmongThePages) {
    testsupport::SiteContext site;
    const ticket::TicketStyle style = ticket::ticketStyle(site.cx.rt());
    testsupport::TempDir::write(site.dir.file("init.prn"), "\x1b@INIT");
    testsupport::TempDir::write(site.dir.file("cut.prn"),
                                "\x1dV\x01"
                                "CUT");
    const int base = server_->lastJob();
    ui::QtPrinting p(ui);
    ports::Canvas* c = p.begin({"TICKET PRINTING", "TICKET", false});
    ASSERT_NE(c, nullptr);
    ticket::ScriptPlayer player(site.cx, *c, style);
    for (const std::string& line : {"RAWIM " + site.dir.file("init.prn"), std::string("SAYR1 00100 00050 'TICKET'"),
                                    "RAWIM " + site.dir.file("cut.prn")})
        player.play(line);
    ASSERT_TRUE(p.end());
    EXPECT_EQ(server_->job(base + 1), "\x1b@INIT");
    EXPECT_EQ(server_->job(base + 2), "PDF");
    EXPECT_EQ(server_->job(base + 3),
              "\x1dV\x01"
              "CUT")
        << "the cutter after the ticket";
    EXPECT_EQ(server_->lastJob(), base + 3);

    // Two pages with the raw data between them: page, raw data, page.
    c = p.begin({"TICKET PRINTING", "TICKET", false});
    ASSERT_NE(c, nullptr);
    c->setFont({"EucrosiaUPC", 0, -40});
    c->text(100, 100, "FIRST");
    c->raw("FEED");
    c->newPage();
    c->text(100, 100, "SECOND");
    ASSERT_TRUE(p.end());
    const std::string first = site.dir.file("first.pdf"), second = site.dir.file("second.pdf");
    testsupport::TempDir::write(first, server_->jobData(base + 4));
    EXPECT_EQ(server_->job(base + 5), "FEED");
    testsupport::TempDir::write(second, server_->jobData(base + 6));
    ASSERT_FALSE(pdfWords(first).empty());
    EXPECT_EQ(pdfWords(first)[0].text, "FIRST");
    ASSERT_FALSE(pdfWords(second).empty());
    EXPECT_EQ(pdfWords(second)[0].text, "SECOND");
}

// A ticket shown in the preview sends nothing until it is printed from there; then its
// raw data goes where the script put it, after the page.
TEST_F(CupsTest, APreviewedTicketSendsItsRawDataWhenPrintedFromThePreview) {
    auto job = [&](bool printIt) {
        ui::QtPrinting p(ui);
        ports::Canvas* c = p.begin({"TICKET PRINTING", "TICKET", true});
        EXPECT_NE(c, nullptr);
        if (!c) return;
        c->setFont({"EucrosiaUPC", 0, -40});
        c->text(100, 100, "PREVIEWED");
        c->raw("DRAWER");
        onNextDialog([printIt](QWidget* w) {
            auto* preview = qobject_cast<ui::PrintPreview*>(w);
            if (!preview) {
                ADD_FAILURE() << "not the program's preview";
                w->close();  // do not hang
                return;
            }
            if (!printIt) {
                preview->reject();
                return;
            }
            // PRINT: the preview's printer is the queue, so nothing is asked.
            preview->printButton()->click();
        });
        EXPECT_TRUE(p.end());
    };
    const int base = server_->lastJob();
    job(false);
    QApplication::processEvents();
    EXPECT_EQ(server_->lastJob(), base) << "a preview closed without printing sends nothing";
    job(true);
    EXPECT_EQ(server_->job(base + 1), "PDF");
    EXPECT_EQ(server_->job(base + 2), "DRAWER");
}

}  // namespace
