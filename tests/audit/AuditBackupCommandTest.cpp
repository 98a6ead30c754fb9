// truckscale --audit-backup FROM TO OUT.txt on a demo site: the text the audit screen's
// backup writes, as a user with rights 3 and 4; the refusals on stderr with exit code 1.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "SiteUsers.h"
#include "TempDir.h"
#include "core/Rights.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;

class AuditBackupCommandTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"ts-audit-cli"};
    const std::string site = dir.path() + "/site";
    const std::string program = std::string(TS_BINARY_DIR) + "/app/truckscale";
    const std::string out = dir.file("08122026.TXT");

    struct Run {
        int rc;
        std::string err;
    };
    // As a scheduled job runs it: no terminal, the password in TRUCKSCALE_PASSWORD.
    Run run(const std::string& args, const std::string& password = "ADMIN") {
        const std::string errFile = dir.file("stderr.txt");
        const std::string env = "env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR TRUCKSCALE_PASSWORD='" + password + "' ";
        const int rc = testsupport::runCommand(env + "'" + program + "' '" + site + "/TRUCK.INI' --audit-backup " +
                                               args + " 2>'" + errFile + "' </dev/null")
                           .status;
        return {rc, testsupport::TempDir::read(errFile)};
    }

    void SetUp() override {
        ASSERT_EQ(testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + program +
                                          "' --new-site '" + site + "' --demo >/dev/null 2>&1")
                      .status,
                  0);
        auto a = store::Table::open(site + "/Audit", store::OpenMode{});
        if (std::filesystem::exists(site + "/Audit.ntx")) a->addIndex(site + "/Audit.ntx");
        struct Rec {
            int day;
            const char *time, *descrip, *oldData, *newData;
            bool deleted;
        } recs[] = {{7, "09:00:00", "PRICE", "10.0000", "12.0000", false},
                    {6, "23:59:59", "DELETE", "0000000009", "", true},
                    {8, "00:00:00", "OUT TICKET RE-PRINT", "3 copys", "0000000004", false},
                    {9, "07:00:00", "COMPANY", "C01", "C02", false},
                    {10, "07:30:00", "PRICE", "      420.0000", "      450.5000", false}};
        for (const Rec& r : recs) {
            ASSERT_TRUE(a->append());
            a->put("DATE", Value::date(xbase::dateFromYmd(2026, 12, r.day)));
            a->put("TIME", Value::text(r.time));
            a->put("TICKET", Value::text("0000000001"));
            a->put("STAFF", Value::text("ADMIN"));
            a->put("DESCRIP", Value::text(r.descrip));
            a->put("OLDDATA", Value::text(r.oldData));
            a->put("NEWDATA", Value::text(r.newData));
            if (r.deleted) a->deleteRecord();
            a->commit();
        }
        a->unlock();
        // A clerk without right 3; a user who may look at the trail but not back it up.
        testsupport::addUser(site, {"CLERK", "SECRET", testsupport::rightsWith({1})});
        testsupport::addUser(site, {"LOOKER", "ABCDEF", testsupport::rightsWith({1, 2, 3})});
    }
};

TEST_F(AuditBackupCommandTest, WritesTheRangeAsTheScreensBackupDoes) {
    Run r = run("06/12/2026 08/12/2026 '" + out + "' --user admin");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testsupport::TempDir::read(out),
              "20261206,\"23:59:59\",\"0000000001\",\"ADMIN\",\"DELETE\",\"0000000009\",\"\"\r\n"
              "20261207,\"09:00:00\",\"0000000001\",\"ADMIN\",\"PRICE\",\"10.0000\",\"12.0000\"\r\n"
              "20261208,\"00:00:00\",\"0000000001\",\"ADMIN\",\"OUT TICKET RE-PRINT\",\"3 copys\",\"0000000004\"\r\n");
    // START after STOP: an empty file, written over the last one.
    r = run("09/12/2026 06/12/2026 '" + out + "' --user ADMIN");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(testsupport::TempDir::read(out), "");
}

// The numbers of an edit record stand right-aligned in their fields: the text keeps the
// leading blanks and removes only the trailing ones.
TEST_F(AuditBackupCommandTest, TextsKeepTheirLeadingBlanks) {
    const Run r = run("10/12/2026 10/12/2026 '" + out + "' --user ADMIN");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(testsupport::TempDir::read(out),
              "20261210,\"07:30:00\",\"0000000001\",\"ADMIN\",\"PRICE\",\"      420.0000\",\"      450.5000\"\r\n");
}

TEST_F(AuditBackupCommandTest, RefusalsGoToStderrWithExitCode1AndWriteNothing) {
    struct Case {
        std::string args, password, err;
    } cases[] = {
        {"01/12/2026 31/12/2026 '" + out + "' --user CLERK", "SECRET", "YOU HAVE NO AUTHORITY !\n"},
        // The screen's BACKUP needs right 4 besides the screen's 3.
        {"01/12/2026 31/12/2026 '" + out + "' --user LOOKER", "ABCDEF", "YOU HAVE NO AUTHORITY !\n"},
        // A password one character longer than the field is not the one it begins with.
        {"01/12/2026 31/12/2026 '" + out + "' --user ADMIN", "ADMIN X", "INCORRECT USER AND PASSWORD !\n"},
        {"01/12/2026 31/12/2026 '" + out + "' --user LOOKER", "ABCDEFX", "INCORRECT USER AND PASSWORD !\n"},
        {"01/12/2026 31/12/2026 '" + out + "' --user ADMIN", "WRONG", "INCORRECT USER AND PASSWORD !\n"},
        {"01/12/2026 31/12/2026 '" + dir.file("none/x.txt") + "' --user ADMIN", "ADMIN",
         "truckscale: " + dir.file("none/x.txt") + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Run r = run(c.args, c.password);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(run("01/12/2026 31/12/2026 --user ADMIN").rc, 2) << "OUT.txt missing";
    // A date that is none is wrong usage: nothing is run.
    const Run r = run("31/02/2026 31/12/2026 '" + out + "' --user ADMIN");
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.err.rfind("truckscale: --audit-backup: not a date: 31/02/2026\n", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
