// The program's --reindex, --backup and --restore on a new demo site, as a scheduled job
// runs them: the user and the right each needs, the status lines, the exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "SiteUsers.h"
#include "TempDir.h"
#include "core/Rights.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

const std::string kProgram = std::string(TS_BINARY_DIR) + "/app/truckscale";
const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/store/store_worker";

class MaintCommandTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"ts-maint-cli"};
    std::string site = dir.path() + "/site";

    void SetUp() override {
        ASSERT_EQ(testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + kProgram +
                                          "' --new-site '" + site + "' --demo >/dev/null 2>&1")
                      .status,
                  0);
        // A clerk who may weigh and nothing more, and two weighings (one deleted).
        testsupport::addUser(site, {"CLERK", "CLERK", testsupport::rightsWith({1})});
        auto w = store::Table::open(site + "/WData", store::OpenMode{false, false});
        w->addIndex(site + "/wdata");
        w->addIndex(site + "/wdata2");
        for (const char* t : {"0000000001", "0000000002"}) {
            w->append();
            w->put("STAT", xbase::Value::text("2"));
            w->put("TICKET1", xbase::Value::text(t));
            w->put("DAYIN", xbase::Value::date(xbase::dateFromYmd(2024, 3, 5)));
            w->put("DAYOUT", xbase::Value::date(xbase::dateFromYmd(2024, 3, 5)));
        }
        w->deleteRecord();
        w->close();
    }

    struct Run {
        int rc;
        std::string out, err;
    };
    Run run(const std::string& user, const std::string& args, const std::string& env = "") {
        const std::string errFile = dir.file("stderr.txt");
        auto r = testsupport::runCommand("env -u QT_QPA_PLATFORM " + env + " TRUCKSCALE_PASSWORD=" + user + " '" +
                                         kProgram + "' '" + site + "/TRUCK.INI' " + args + " --user " + user + " 2>'" +
                                         errFile + "' </dev/null");
        return Run{r.status, r.output, testsupport::TempDir::read(errFile)};
    }
    std::uint32_t records(const std::string& file) {
        return store::Table::open(file, store::OpenMode{true, true})->recCount();
    }
};

TEST_F(MaintCommandTest, ReindexPacksEveryTableAndPrintsItsStatusLines) {
    Run r = run("ADMIN", "--reindex");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out,
              "FILE:COMPANY\nFILE:PRODUCT\nFILE:CARTYPE\nFILE:TRUCKDT\nFILE:SUBCON\nFILE:USERLIST\nFILE:REPLIST\n"
              "FILE:AUDIT\nFILE:WDATA\nFILE:WDATA\n");
    EXPECT_EQ(records(site + "/WData.dbf"), 1u);
    // A missing table: its message, exit code 1, the others done.
    std::filesystem::remove(site + "/Audit.dbf");
    r = run("ADMIN", "--reindex");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "FILE:AUDIT NOT FOUND !\n");
}

TEST_F(MaintCommandTest, BackupAndRestoreRoundTrip) {
    const std::string out = dir.file("b.dbf");
    Run r = run("ADMIN", "--backup 01/03/2024 31/03/2024 '" + out + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "FILE BACKUP COMPLETED !\n");
    EXPECT_EQ(records(out), 1u);
    r = run("ADMIN", "--restore '" + out + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "appended 0, recalled 0, already present 1\n");
    r = run("ADMIN", "--backup 1/3/2024 someday '" + out + "'");
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.err.rfind("truckscale: --backup: not a date: someday\n", 0), 0u) << r.err;
}

TEST_F(MaintCommandTest, RightsAndBusyTables) {
    for (const char* args : {"--reindex", "--backup 01/03/2024 31/03/2024 x.dbf", "--restore x.dbf"}) {
        Run r = run("CLERK", args);
        EXPECT_EQ(r.rc, 1) << args;
        EXPECT_EQ(r.err, "YOU HAVE NO AUTHORITY !\n") << args;
    }
    const std::string out = dir.file("b.dbf");
    ASSERT_EQ(run("ADMIN", "--backup 01/03/2024 31/03/2024 '" + out + "'").rc, 0);
    testsupport::ChildProcess holder({kWorker, "open", site, "shared", "60"});
    ASSERT_EQ(holder.readLine(10).value_or(""), "opened");
    Run r = run("ADMIN", "--restore '" + out + "'");
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.err, "WEIGHING DATA FILE BUSY !\n");
    r = run("ADMIN", "--reindex");
    EXPECT_EQ(r.rc, 4);
    EXPECT_NE(r.err.find("WDATA BUSY !"), std::string::npos) << r.err;
    EXPECT_EQ(records(site + "/WData.dbf"), 2u);
    holder.kill(SIGKILL);
}

// On a disk that fills up while the command writes, the command ends with the system's
// message and exit code 1, whatever write was the first to fail (closing the tables after
// the failure fails again and must not take the program down), and a later run on a disk
// with room completes.
TEST_F(MaintCommandTest, AFullDiskEndsReindexAndRestoreWithTheirMessage) {
    const std::string backup = dir.file("b.dbf");
    {
        // Weighings the site does not have, for the restore to append.
        std::filesystem::copy_file(site + "/WData.dbf", backup);
        auto b = store::Table::open(backup, store::OpenMode{false, false});
        b->zap();
        for (int i = 0; i < 30; ++i) {
            b->append();
            b->put("STAT", xbase::Value::text("2"));
            b->put("TICKET1", xbase::Value::text(std::to_string(1000000100 + i)));
            b->put("DAYIN", xbase::Value::date(xbase::dateFromYmd(2024, 3, 6)));
            b->put("DAYOUT", xbase::Value::date(xbase::dateFromYmd(2024, 3, 6)));
        }
        b->close();
    }
    for (const std::string& args : {std::string("--reindex"), "--restore '" + backup + "'"}) {
        for (int nth : {1, 2, 3, 5, 8, 13, 21, 34}) {
            Run r = run("ADMIN", args, "TS_FAULT=full@" + std::to_string(nth));
            EXPECT_EQ(r.rc, 1) << args << " full@" << nth << ": " << r.err;
            EXPECT_EQ(r.err.find("terminate"), std::string::npos) << args << " full@" << nth << ": " << r.err;
            EXPECT_NE(r.err.find("Write error"), std::string::npos) << args << " full@" << nth << ": " << r.err;
        }
        Run r = run("ADMIN", args);
        EXPECT_EQ(r.rc, 0) << args << ": " << r.err;
    }
    EXPECT_EQ(records(site + "/WData.dbf"), 31u);
}

}  // namespace
