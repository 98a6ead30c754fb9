// What could stop, empty or work around the audit trail leaves a record in it, on a demo
// site, and the command line's audit backup of the day shows each: the audit switch turned
// off and on, a text file of the system edited, a weighing deletion and restore (the
// restore by the command line), a code table restored and a range of the trail deleted.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "ChildProcess.h"
#include "TempDir.h"
#include "TestContext.h"
#include "audit/AuditTrail.h"
#include "maint/CodeTableCopy.h"
#include "maint/TextEdit.h"
#include "maint/WeighingBackup.h"
#include "ports/Profile.h"
#include "ports/RecordingCanvas.h"
#include "shell/VarSet.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;

// The built program, run through a shell both to create the demo site and, in `run` below, to
// restore a backup and to write the trail's backup of a day.
const std::string kProgram = std::string(TS_BINARY_DIR) + "/app/truckscale";

// The local calendar date as a day number. `tm_year` counts from 1900 and `tm_mon` from 0, hence
// the +1900 and +1. The station clock is set to this day below, so the records written here and
// those written by the command-line runs fall on one day.
std::int32_t today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return xbase::dateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Answers the range dialog with `range`, where an empty value is a cancelled dialog, and the file
// dialog with no name.
struct NoQuestions final : audit::AuditQuestions {
    std::optional<audit::DateRange> range;
    std::optional<audit::DateRange> dateRange(std::string_view) override { return range; }
    std::string backupFile(std::string_view, const std::string&, std::string_view, const std::string&) override {
        return {};
    }
};

// Cancels every date question, chooses no file and ignores every note; `FCBACKUP` is run with it
// before the table copy.
struct NoDialogs final : maint::MaintDialogs {
    std::optional<maint::DateRange> askDates(std::string_view, std::int32_t) override { return std::nullopt; }
    std::string askFile(const maint::FileQuestion&) override { return {}; }
    void note(std::string_view, std::string_view) override {}
};

TEST(AuditEvents, EveryWayAroundTheTrailIsInItsBackupOfTheDay) {
    testsupport::TempDir dir{"ts-audit-events"};
    const std::string site = dir.path() + "/site";
    // Builds a new demo site from the source tree's site folder. All output is discarded and only
    // the exit status is checked.
    ASSERT_EQ(testsupport::runCommand("TRUCKSCALE_SITE='" + std::string(TS_SOURCE_DIR) + "/site' '" + kProgram +
                                      "' --new-site '" + site + "' --demo >/dev/null 2>&1")
                  .status,
              0);
    EXPECT_EQ(ports::Profile(site + "/TRUCK.INI").read("Misc", "Audit").value_or(""), "Y")
        << "the demo site records its weighings' changes";

    const std::int32_t day = today();
    const std::string dayText = xbase::dtoc(day, "dd/mm/yyyy");
    {
        // Two finished weighings of yesterday are appended with both indexes open, so that the
        // indexes hold them. They are the "2 RECORDS" of the weighing deletion and restore
        // expected at the end.
        auto w = store::Table::open(site + "/WData", store::OpenMode{});
        w->addIndex(site + "/wdata.ntx");
        w->addIndex(site + "/wdata2.ntx");
        for (const char* ticket : {"0000000001", "0000000002"}) {
            ASSERT_TRUE(w->append());
            w->put("STAT", Value::text("2"));
            w->put("TICKET1", Value::text(ticket));
            w->put("DAYIN", Value::date(day - 1));
            w->put("TMIN", Value::text("08:00:00"));
            w->put("DAYOUT", Value::date(day - 1));
            w->commit();
        }
        // Released before the station opens the same table.
        w->unlock();
    }

    testsupport::TestContext station(site + "/TRUCK.INI");
    core::Context& cx = station.cx;
    cx.setText("CUSER", "ADMIN");
    station.clock.t.jdn = day;
    // 08:00:00 on the same day.
    station.clock.t.secondsOfDay = 8 * 3600;
    const shell::VarField* auditField = nullptr;
    // The loop keeps the last field labelled AUDIT TRAIL.
    for (const shell::VarField& f : shell::varFields())
        if (f.label == "AUDIT TRAIL") auditField = &f;
    ASSERT_NE(auditField, nullptr);

    // The switch turned off, then on again.
    for (const char* audit : {"N", "Y"}) {
        shell::VarSetSession s(cx);
        ASSERT_TRUE(s.begin());
        ASSERT_TRUE(s.set(*auditField, audit));
        s.save();
    }
    // A ticket script edited.
    {
        maint::TextEditSession edit(cx);
        ASSERT_EQ(edit.load(site + "/WDAILY.txt"), maint::TextEditSession::Load::Ok);
        // Adding a newline is enough of a change to save the file and leave a TEXT EDIT record.
        ASSERT_TRUE(edit.save(edit.text() + "\n"));
    }
    // Yesterday's weighings backed up and deleted; the backup restored from the command line.
    const std::string backup = dir.file("yesterday.dbf");
    const maint::DateRange yesterday{day - 1, day - 1};
    ASSERT_EQ(maint::backupWeighing(cx, yesterday, backup), maint::Outcome::Done);
    ASSERT_EQ(maint::deleteWeighing(cx, yesterday), maint::Outcome::Done);
    const std::string err = dir.file("stderr.txt");
    // Runs the program on the site as ADMIN, with the password in the environment, the Qt platform
    // variable removed and empty input. Standard error goes to `err`, which is shown when an
    // assertion fails. Returns the exit status.
    auto run = [&](const std::string& args) {
        return testsupport::runCommand("env -u QT_QPA_PLATFORM TRUCKSCALE_PASSWORD=ADMIN '" + kProgram + "' '" + site +
                                       "/TRUCK.INI' " + args + " --user ADMIN </dev/null >/dev/null 2>'" + err + "'")
            .status;
    };
    ASSERT_EQ(run("--restore '" + backup + "'"), 0) << testsupport::TempDir::read(err);
    // The user table put back.
    NoDialogs dialogs;
    // The queued yes answers the question the copy asks. `Userlist.dbf` is copied from the CDRV3
    // folder over the one in CDRV1, which should leave the "TABLE RESTORE" record.
    maint::FCBACKUP(cx, dialogs);
    station.ui.answers = {true};
    ASSERT_EQ(maint::BACKLOOP(cx, cx.text("CDRV3") + "Userlist.dbf", cx.text("CDRV1") + "Userlist.dbf", true),
              maint::CopyResult::Copied);
    // A range of the trail deleted (before any of today's records).
    {
        NoQuestions ask;
        // Thirty days back to the day before yesterday, which ends before every record written
        // today, hence "0 RECORDS".
        ask.range = audit::DateRange{day - 30, day - 2};
        ports::RecordingPrinting printing;
        audit::AuditTrailSession screen(cx, ask, printing);
        ASSERT_TRUE(screen.open());
        station.ui.answers = {true};
        screen.AUDITDEL();
        ASSERT_EQ(station.ui.lastText(), audit::kDeleteDone);
    }

    const std::string out = dir.file("trail.txt");
    ASSERT_EQ(run("--audit-backup " + dayText + " " + dayText + " '" + out + "'"), 0)
        << testsupport::TempDir::read(err);
    const std::string text = testsupport::TempDir::read(out);
    EXPECT_EQ(text.rfind(xbase::dtos(day) + ",", 0), 0u) << "the day's records";
    // For example, with today on 12/12/2026 this reads "12112026-10122026".
    const std::string past = xbase::dtoc(day - 30, "ddmmyyyy") + "-" + xbase::dtoc(day - 2, "ddmmyyyy");
    const std::string y = xbase::dtoc(day - 1, "ddmmyyyy");
    // Each line is the ticket (empty), the user, the description, the old data and the new data.
    // For the text edit only the start of the line is checked.
    for (const std::string& line : std::vector<std::string>{
             "\"\",\"ADMIN\",\"AUDIT TRAIL\",\"Y\",\"N\"",
             "\"\",\"ADMIN\",\"AUDIT TRAIL\",\"N\",\"Y\"",
             "\"\",\"ADMIN\",\"TEXT EDIT WDAILY.txt\",",
             "\"\",\"ADMIN\",\"WEIGHING DELETE\",\"" + y + "-" + y + "\",\"2 RECORDS\"",
             "\"\",\"ADMIN\",\"WEIGHING RESTORE\",\"" + y + "-" + y + "\",\"2 RECORDS\"",
             "\"\",\"ADMIN\",\"TABLE RESTORE\",\"Userlist.dbf\",\"1 RECORD\"",
             "\"\",\"ADMIN\",\"AUDIT DELETE\",\"" + past + "\",\"0 RECORDS\"",
         }) {
        // A substring search, so the order of the records and the date and time fields do not
        // matter.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    }
}

}  // namespace
