// FILE INDEX: the rows it processes, what it says, and the packed tables it leaves.
#include <filesystem>

#include "MaintFixture.h"
#include "TempDir.h"
#include "maint/FileIndex.h"

namespace mainttest {
namespace {

using maint::FileIndexSession;
using maint::RowResult;

// Uses MaintFixture as it is, with nothing added.
class FileIndexTest : public MaintFixture {};

// With every box cleared, nothing is packed: a deleted weighing stays, WData.dbf keeps every byte,
// and there is no tone, message or status change.
TEST_F(FileIndexTest, AllBoxesClearedTouchesNothing) {
    addWeighing(day(2024, 3, 1), {}, true);
    const std::string before = testsupport::TempDir::read(site.folder() + "WData.dbf");
    FileIndexSession s(cx);
    s.lTrus.fill(false);
    // The sound log is cleared so that only tones played by FGINDEX2 are counted.
    site.sound.played.clear();
    s.FGINDEX2();
    EXPECT_EQ(testsupport::TempDir::read(site.folder() + "WData.dbf"), before);
    EXPECT_TRUE(site.sound.played.empty());
    EXPECT_TRUE(site.ui.shown.empty());
    EXPECT_EQ(s.cSay, "FILE MAINTENANCE");
}

// Nine tables give ten status lines because WDATA appears twice. There is one tone per row, so
// ten. The deleted weighing is packed away, the other two keep their order and STAT values, and no
// .pack file remains.
TEST_F(FileIndexTest, PacksEveryTableAndBeepsAfterEachRow) {
    // With CTABLE set to Contractor, box 4 is labelled CONTRACTOR TABLE.
    cx.setText("CTABLE", "Contractor");
    const std::string keep1 = addWeighing(day(2024, 3, 1));
    addWeighing(day(2024, 3, 2), {}, true);
    const std::string keep2 = addWeighing(day(2024, 3, 3), {{"STAT", Value::text("1")}});
    FileIndexSession s(cx);
    site.sound.played.clear();
    EXPECT_EQ(s.boxLabels()[4], "CONTRACTOR TABLE");
    std::vector<std::string> status;
    s.statusChanged = [&] { status.push_back(s.cSay); };
    s.FGINDEX2();
    EXPECT_EQ(status,
              (std::vector<std::string>{"FILE:COMPANY", "FILE:PRODUCT", "FILE:CARTYPE", "FILE:TRUCKDT", "FILE:SUBCON",
                                        "FILE:USERLIST", "FILE:REPLIST", "FILE:AUDIT", "FILE:WDATA", "FILE:WDATA"}));
    EXPECT_EQ(site.sound.played, std::vector<std::string>(10, "tone 800 55"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"info|  FILE MAINTENANCE|FILE INDEX COMPLETED !"}));
    EXPECT_EQ(rows(), (std::vector<Row>{{keep1, "2", false}, {keep2, "1", false}}));
    expectWdataIndexesSound();
    EXPECT_FALSE(std::filesystem::exists(site.folder() + "WData.dbf.pack"));
}

// Only box 0, Company, is ticked, so only that table is packed, and the deleted C01 disappears
// from both the records and the index.
TEST_F(FileIndexTest, ADeletedCodeIsGoneAndItsCodeFree) {
    for (const char* code : {"C01", "C02"}) {
        auto t = openTable("Company");
        t->append();
        t->put("CODE", Value::text(code));
        if (std::string(code) == "C01") t->deleteRecord();
        t->close();
    }
    FileIndexSession s(cx);
    s.lTrus.fill(false);
    s.lTrus[0] = true;
    s.FGINDEX2();
    auto t = openTable("Company");
    EXPECT_EQ(t->recCount(), 1u);
    // The editor's replication check is a seek of the code in the index.
    EXPECT_FALSE(t->seek(Value::text("C01       ")));
    EXPECT_TRUE(t->seek(Value::text("C02       ")));
    EXPECT_TRUE(store::checkIndex(*t, 1).ok);
}

// A missing Audit.dbf gives a warning and a summary counting 1 of 9 tables. Row 8, the weighing
// table, is still done, and the missing row also plays its tone, so there are still ten.
TEST_F(FileIndexTest, AMissingTableIsReportedAndTheOthersProcessed) {
    addWeighing(day(2024, 3, 2), {}, true);
    std::filesystem::remove(site.folder() + "Audit.dbf");
    FileIndexSession s(cx);
    site.sound.played.clear();
    s.FGINDEX2();
    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"warning|  FILE MAINTENANCE|FILE:AUDIT NOT FOUND !",
                                        "info|  FILE MAINTENANCE|FILE INDEX COMPLETED, 1 OF 9 TABLES NOT DONE !"}));
    EXPECT_EQ(s.results[7], RowResult::NotFound);
    EXPECT_EQ(s.results[8], RowResult::Done);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(site.sound.played.size(), 10u);
}

}  // namespace
}  // namespace mainttest
