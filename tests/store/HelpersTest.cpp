/*
 * Drives the table helpers (OPEN, ADD_REC, E_SEEK, REC_LOCK, FIL_LOCK, NET_USE) through a
 * HelperContext that ties work areas to a manual clock and a recording UI. Waits and retries
 * advance the manual clock rather than real time, so a ten-second give-up is checked by reading
 * the clock afterwards. A second Table opened under another user name plays the other process that
 * holds a table or a lock. Messages the helpers show are read back from the recording UI.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "ports/Clock.h"
#include "ports/Paths.h"
#include "ports/Ui.h"
#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock starts at 08:00 on 31 January 2024. Tests that cross midnight set secondsOfDay
        // themselves.
        clock.t.jdn = jdnFromYmd(2024, 1, 31);
        clock.t.secondsOfDay = 8 * 3600;
        createTable(*findSchema("Audit"), dir.path());
        createTable(*findSchema("Company"), dir.path());
    }
    std::string folder() const { return dir.path() + "/"; }
    bool openAudit(bool exclusive = false) {
        // The index key is dtos(date)+time, so records sort by day, then by time text. E_SEEK
        // prefixes below are built on that key.
        return OPEN(cx, folder(), "Audit", "dtos(date)+time", exclusive, "AUDIT", "Audit");
    }
    void addAudit(const char* day, const char* time) {
        // A wait of 0 means the new record must be added and locked at the first try.
        ASSERT_TRUE(ADD_REC(cx, 0));
        Table& t = areas.current();
        t.put("DATE", Value::date(parseDtos(day)));
        t.put("TIME", Value::text(time));
        // The record is committed, then unlocked, so a later helper or second handle can lock it.
        t.commit();
        t.unlock();
    }
    TempDir dir;
    WorkAreas areas;
    ports::ManualClock clock;
    ports::RecordingUi ui;
    HelperContext cx{areas, clock, ui};
};

}  // namespace

TEST_F(HelpersTest, OpenReportsAMissingTableAndOpensNothing) {
    EXPECT_FALSE(OPEN(cx, folder(), "Product", "code", false, "PRODUCT", "Product"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "info");
    EXPECT_EQ(ui.shown[0].title, "  FILE OPEN ROUTINE");
    EXPECT_EQ(ui.shown[0].text, "FILE:PRODUCT NOT FOUND !");
    EXPECT_EQ(areas.table(), nullptr);
    EXPECT_EQ(areas.freeArea(), 1);
}

TEST_F(HelpersTest, OpenBuildsAMissingIndexAndUsesAnExistingOneAsItIs) {
    std::remove((dir / "Audit.ntx").c_str());
    ASSERT_TRUE(openAudit());
    EXPECT_TRUE(ports::pathExists(dir / "AUDIT.NTX"));
    EXPECT_EQ(areas.current().alias(), "AUDIT");
    addAudit("20240131", "10:00:00");
    addAudit("20240130", "10:00:00");
    areas.closeAll();
    // Records added without the index open: a shared OPEN does not notice.
    {
        auto t = Table::open(dir / "audit", OpenMode{true, false});
        ASSERT_TRUE(t->append());
        t->put("DATE", Value::date(parseDtos("20240101")));
        t->unlock();
    }
    ASSERT_TRUE(openAudit());
    int n = 0;
    for (areas.current().goTop(); !areas.current().eof(); areas.current().skip()) ++n;
    // The shared OPEN uses the existing index as it is, so the record appended without the index
    // is not in the order: 2, not 3.
    EXPECT_EQ(n, 2);
    // An exclusive OPEN rebuilds it.
    ASSERT_TRUE(openAudit(true));
    n = 0;
    areas.current().goTop();
    // After the rebuild, record 3 (1 January) sorts first.
    EXPECT_EQ(areas.current().recno(), 3u);
    for (; !areas.current().eof(); areas.current().skip()) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(HelpersTest, OpenExclusiveGivesUpAfterTenSecondsWhileTheTableIsInUse) {
    auto other = Table::open(dir / "audit", OpenMode{true, false}, "ELSEWHERE");
    double start = clock.t.secondsOfDay;
    EXPECT_FALSE(openAudit(true));
    // The exclusive open kept retrying until the manual clock had moved on by its 10-second limit.
    EXPECT_NEAR(clock.t.secondsOfDay - start, 10.0, 0.1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "FILE:AUDIT OPEN ERROR !");
    EXPECT_TRUE(areas.lastUseHeldElsewhere()) << "what a command-line action tells as busy";
    // A missing file is not a network error: it is raised at once.
    try {
        NET_USE(cx, dir / "nosuch", false, 10);
        FAIL();
    } catch (const xbase::Error& e) {
        // osCode 2 is raised at once, without the ten-second retry.
        EXPECT_EQ(e.osCode, 2);
    }
    EXPECT_FALSE(areas.lastUseHeldElsewhere()) << "a missing table is no busy one";
    ASSERT_TRUE(openAudit(false));
    areas.closeAll();
    EXPECT_FALSE(openAudit(true));
    EXPECT_TRUE(areas.lastUseHeldElsewhere());
    other.reset();
    ASSERT_TRUE(openAudit(true));
    EXPECT_FALSE(areas.lastUseHeldElsewhere()) << "an open that succeeds clears it";
}

TEST_F(HelpersTest, ESeekLandsAfterTheLastRecordWithThePrefix) {
    ASSERT_TRUE(openAudit());
    addAudit("20240130", "23:00:00");
    addAudit("20240131", "08:00:00");
    addAudit("20240131", "17:30:00");
    addAudit("20240201", "07:00:00");
    Table& t = areas.current();
    // Records are 1: 30 Jan, 2 and 3: 31 Jan, 4: 1 Feb. Seeking the prefix "20240131" lands on
    // record 4, just past the last key with that prefix.
    EXPECT_TRUE(E_SEEK(cx, "20240131"));
    EXPECT_EQ(t.recno(), 4u);
    t.skip(-1);
    EXPECT_EQ(t.recno(), 3u);  // the last of 31 January
    EXPECT_TRUE(E_SEEK(cx, "20240201"));
    // No key sorts after the 1 February prefix, so the table ends at end of file, and one skip
    // back reaches record 4.
    EXPECT_TRUE(t.eof());
    t.skip(-1);
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_TRUE(E_SEEK(cx, ""));
    EXPECT_TRUE(t.eof());
    // A last character of 0xFF has no successor byte; the position is still right.
    EXPECT_TRUE(E_SEEK(cx, std::string("2024013") + '\xFF'));
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_FALSE(t.found());
}

TEST_F(HelpersTest, LocksRetryForTheirWaitAndAcrossMidnight) {
    ASSERT_TRUE(openAudit());
    addAudit("20240131", "08:00:00");
    Table& t = areas.current();
    t.goTo(1);
    auto other = Table::open(dir / "audit", OpenMode{true, false}, "ELSEWHERE");
    other->goTo(1);
    ASSERT_TRUE(other->lockCurrent());

    double start = clock.t.secondsOfDay;
    EXPECT_FALSE(REC_LOCK(cx, 5));
    // The record lock retried for its 5-second wait on the manual clock, then gave up.
    EXPECT_NEAR(clock.t.secondsOfDay - start, 5.0, 0.1);

    // Two seconds before midnight, a wait of 10 still lasts 10 seconds.
    clock.t.secondsOfDay = 86398;
    std::int32_t day = clock.t.jdn;
    EXPECT_FALSE(FIL_LOCK(cx, 10));
    // From 86398 seconds, 10 seconds run to 86408, which is second 8 of the next day.
    EXPECT_EQ(clock.t.jdn, day + 1);
    EXPECT_NEAR(clock.t.secondsOfDay, 8.0, 0.1);

    other->unlock();
    EXPECT_TRUE(REC_LOCK(cx, 0));
    EXPECT_TRUE(t.dbf().isRecordLocked(1));
    EXPECT_FALSE(other->lockFile());  // overlaps this process's record lock
    t.unlock();
    ASSERT_TRUE(other->lockFile());
    // The record to be appended falls under the other handle's file lock, so ADD_REC fails within
    // its 1-second wait.
    EXPECT_FALSE(ADD_REC(cx, 1));  // the new record falls inside the file lock
    other->unlock();
    ASSERT_TRUE(REC_LOCK(cx, 0));
    EXPECT_TRUE(ADD_REC(cx, 1));
    EXPECT_EQ(t.recno(), 2u);
    EXPECT_TRUE(t.dbf().isRecordLocked(2));
    EXPECT_FALSE(t.dbf().isRecordLocked(1));  // the append released the older lock
}

TEST(ElapsedClock, CountsAcrossMidnight) {
    EXPECT_DOUBLE_EQ(elapsedSinceMidnightClock(100, 105), 5);
    // From 86398 to 3 after midnight is 2 + 3 = 5 seconds.
    EXPECT_DOUBLE_EQ(elapsedSinceMidnightClock(86398, 3), 5);
}
