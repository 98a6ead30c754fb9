// FILE INDEX, the weighing deletion and the restore while another process has the
// weighing table open: each is refused and changes nothing.
#include <filesystem>

#include "ChildProcess.h"
#include "MaintFixture.h"
#include "TempDir.h"
#include "maint/FileIndex.h"
#include "maint/WeighingBackup.h"

namespace mainttest {
namespace {

// Starts a separate store_worker process that keeps the site's weighing table open, then runs FILE
// INDEX, the weighing deletion and the restore against the same folder. Each must report the table
// as busy, show its message and leave the table and both index files byte-identical. A shared
// backup taken while the table is held still succeeds.
const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/store/store_worker";

class BusyTableTest : public MaintFixture {
protected:
    // Joins the bytes of the table and both index files, with "|" between them, so a single
    // comparison catches a change to any of the three.
    std::string files() {
        std::string all;
        for (const char* f : {"WData.dbf", "wdata.ntx", "wdata2.ntx"})
            all += testsupport::TempDir::read(site.folder() + f) + "|";
        return all;
    }
};

TEST_F(BusyTableTest, ExclusiveOperationsAreRefusedWhileAnotherProcessHasWdataOpen) {
    addWeighing(day(2024, 3, 2));
    addWeighing(day(2024, 3, 3), {}, true);
    const std::string backup = backupDir + "b.dbf";
    // The backup is made before the other process opens the table, so the restore below has a file
    // to read.
    ASSERT_EQ(maint::backupWeighing(cx, {day(2024, 3, 1), day(2024, 3, 9)}, backup), maint::Outcome::Done);
    // Cleared so that shownTexts() holds only what the refused operations show.
    site.ui.shown.clear();
    const std::string before = files();

    // The test waits for the worker's "opened" line, for up to 10 seconds, so every operation
    // below runs while the table is already held.
    testsupport::ChildProcess holder({kWorker, "open", site.dir.path(), "shared", "60"});
    ASSERT_EQ(holder.readLine(10).value_or(""), "opened");

    maint::FileIndexSession index(cx);
    index.lTrus.fill(false);
    // Only row 8 is ticked, yet rows 8 and 9 both come back Busy and the summary counts one table
    // not done.
    index.lTrus[8] = true;
    index.FGINDEX2();
    EXPECT_EQ(index.results[8], maint::RowResult::Busy);
    EXPECT_EQ(index.results[9], maint::RowResult::Busy);
    EXPECT_EQ(maint::deleteWeighing(cx, {day(2024, 3, 1), day(2024, 3, 9)}), maint::Outcome::Busy);
    EXPECT_EQ(maint::restoreWeighing(cx, backup), maint::Outcome::Busy);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{
                                "warning|  FILE MAINTENANCE|WDATA BUSY !", "warning|  FILE MAINTENANCE|WDATA BUSY !",
                                "info|  FILE MAINTENANCE|FILE INDEX COMPLETED, 1 OF 1 TABLE NOT DONE !",
                                "info|  FILE RESTORE SECTION|WEIGHING DATA FILE BUSY !"}));
    EXPECT_EQ(files(), before);
    // The backup reads the table shared: it goes on.
    EXPECT_EQ(maint::backupWeighing(cx, {day(2024, 3, 1), day(2024, 3, 9)}, backup), maint::Outcome::Done);
    // The holder is killed here instead of being left to end on its own.
    holder.kill(SIGKILL);
}

}  // namespace
}  // namespace mainttest
