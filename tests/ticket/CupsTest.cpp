// Printing to named printers end to end: a private print server (cupsd on a socket of
// its own, queues that keep every job's data) stands in for the site's printers. The
// job goes to the printer found by name without asking, raw printer data reaches the
// queue byte for byte ahead of the page, and a word that only some names contain picks
// the first of them. Skipped when the CUPS server is not installed.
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

#include "PdfCheck.h"
#include "QtTestApp.h"
#include "ports/Ui.h"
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
    EXPECT_EQ(server_->jobData(1), raw) << "the site's printer commands, unchanged";
    std::string page = server_->jobData(2);
    EXPECT_EQ(page.substr(0, 5), "%PDF-") << "then the page";
    EXPECT_EQ(server_->jobsOf("TICKET"), 2);
    EXPECT_EQ(server_->jobsOf("TICKET-2"), 0) << "the exact name comes first";

    // "TICKETX": no queue has that name exactly; the first containing it takes the job.
    ASSERT_NE(p.begin({"TICKET PRINTING", "TICKETX", false}), nullptr);
    ASSERT_TRUE(p.end());
    EXPECT_EQ(server_->jobData(3).substr(0, 5), "%PDF-");
    EXPECT_EQ(server_->jobsOf("TICKETX-thermal"), 1);
}

}  // namespace
