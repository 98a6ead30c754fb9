// The transaction export: the script's lines, its four messages and the file it writes.
#include <filesystem>

#include "MaintFixture.h"
#include "TempDir.h"
#include "core/NewSite.h"
#include "maint/FileExport.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "weighing/Export.h"
#include "xbase/Text.h"

namespace mainttest {
namespace {

using maint::ExportResult;

// Fixture for the export tests: it makes the CEXPORT folder, adds one weighing with ticket
// 0000000001 and truck 70-1234, then opens the weighing table under the alias wdata and moves to
// its top, so that record is the transaction each FILEEXP call exports.
class FileExportTest : public MaintFixture {
protected:
    std::string exportDir;
    FileExportTest() {
        // site.folder() ends in a separator, and so does exportDir, so file names can be appended
        // to it directly.
        exportDir = site.folder() + "CEXPORT/";
        std::filesystem::create_directories(exportDir);
        cx.setText("CEXPORT", exportDir);
        addWeighing(day(2024, 3, 5), {{"TRUCK", Value::text("70-1234")}});
        store::HelperContext hc = cx.helpers();
        // The scripts read fields through wdata->, and the tests expect the current area to be
        // WDATA after each export, so this open has to succeed before any export runs.
        EXPECT_TRUE(store::OPEN(hc, site.folder(), "WData", "STAT+TRUCK", false, "WEIGHT DATA", "wdata"));
        cx.areas().current().goTop();
    }
    // Each call replaces Export.txt in the export folder; FILEEXP looks for the script there, as
    // the NOT FOUND message in RefusalsSayWhy shows.
    void script(const std::string& text) { testsupport::TempDir::write(exportDir + "Export.txt", text); }
};

// In the first case the ticket is 0000000001, so the file is 0000000001.csv; TRIM(TRUCK)+',' gives
// "70-1234," and LTRIM(STR(W1)) gives "31000", so with CHR(13)+CHR(10) the content is
// "70-1234,31000\r\n". In the third case "data = 'B'" has blanks around the = and is not taken as
// a DATA line, so only A and C are written.
TEST_F(FileExportTest, ScriptsAndTheFilesTheyWrite) {
    struct Case {
        const char* script;
        const char* file;  // in the export folder
        const char* content;
    } cases[] = {
        // one file per transaction, DATA lines joined in order with nothing between
        {"FILE=CDRV2+'CEXPORT/'+TRIM(wdata->TICKET1)+'.csv'\r\nDATA=TRIM(TRUCK)+','\r\n"
         "remark: not a data line\r\nDATA=LTRIM(STR(wdata->W1))+CHR(13)+CHR(10)\r\n",
         "0000000001.csv", "70-1234,31000\r\n"},
        // any letter case; no DATA line gives an empty file
        {"file=CDRV2+'CEXPORT/last.txt'\n", "last.txt", ""},
        {"File=CDRV2+'CEXPORT/x.txt'\nData='A'\ndata = 'B'\nDATA='C'\n", "x.txt", "AC"},
    };
    // Cases run in order against the same weighing, each one overwriting the script written by the
    // one before.
    for (const Case& c : cases) {
        script(c.script);
        EXPECT_EQ(maint::FILEEXP(cx), ExportResult::Written) << c.script;
        EXPECT_EQ(testsupport::TempDir::read(exportDir + c.file), c.content) << c.script;
        EXPECT_TRUE(testsupport::sideFilesOf(exportDir + c.file).empty());
    }
    // None of the successful exports shows a message.
    EXPECT_TRUE(site.ui.shown.empty());
    // The weighing table is selected again.
    EXPECT_EQ(cx.areas().current().alias(), "WDATA");
}

// The refusals are checked in order: first with no script, then with a DATA line before any FILE
// line, which counts as an empty filename even though a FILE line follows, then with a path in a
// folder that does not exist, which is not created.
TEST_F(FileExportTest, RefusalsSayWhy) {
    EXPECT_EQ(maint::FILEEXP(cx), ExportResult::ScriptMissing);
    EXPECT_EQ(site.ui.lastText(), "FILE:" + exportDir + "Export.txt NOT FOUND !");
    script("DATA='A'\nFILE=CDRV2+'CEXPORT/a.txt'\n");
    EXPECT_EQ(maint::FILEEXP(cx), ExportResult::EmptyFilename);
    EXPECT_EQ(site.ui.shown.back().title, "  FILE EXPORT");
    EXPECT_EQ(site.ui.lastText(), "EMPTY FILENAME !");
    script("FILE='" + site.folder() + "no-such-folder/a.txt'\nDATA='A'\n");
    EXPECT_EQ(maint::FILEEXP(cx), ExportResult::NotCreated);
    EXPECT_EQ(site.ui.lastText(), "FILE:" + site.folder() + "no-such-folder/a.txt CREATED ERROR !");
    // The weighing table is selected again after refusals as well as after successful exports.
    EXPECT_EQ(cx.areas().current().alias(), "WDATA");
}

// The installed exporter makes weighing::exportTransaction call FILEEXP, and NOSUCHFUNCTION makes
// the DATA line fail: the failure must not reach the caller as an exception, a FILE EXPORT message
// is shown, and no a.txt is left behind.
TEST_F(FileExportTest, AFailingExportDoesNotReachTheWeighing) {
    weighing::installExporter([](core::Context& c) { maint::FILEEXP(c); });
    script("FILE=CDRV2+'CEXPORT/a.txt'\nDATA=NOSUCHFUNCTION(1)\n");
    EXPECT_NO_THROW(weighing::exportTransaction(cx));
    EXPECT_EQ(site.ui.shown.back().title, "  FILE EXPORT");
    EXPECT_FALSE(std::filesystem::exists(exportDir + "a.txt"));
    // Removes the hook so later tests export nothing through weighing::exportTransaction.
    weighing::installExporter({});
}

}  // namespace
}  // namespace mainttest

namespace mainttest {
namespace {

// The demo site's Export.txt: one CSV line per weighing in export/out/.
// An export killed while it made its work table anew leaves an empty file or a header cut
// short; the next export makes the table anew instead of failing on it for good.
TEST_F(FileExportTest, AWorkTableLeftDamagedByAKillIsMadeAnew) {
    // A first successful export creates the work table, whose intact bytes are then cut down to
    // make damaged copies.
    script("FILE=CDRV2+'CEXPORT/a.txt'\nDATA=TRIM(TRUCK)\n");
    ASSERT_EQ(maint::FILEEXP(cx), ExportResult::Written);
    // The work table lies in the CDRV4 folder and is named from the 'R' work-table schema for the
    // trimmed CUSER.
    const std::string work = store::resolveFile(
        cx.text("CDRV4") + store::workTableSchema('R', xbase::trimBlanks(cx.text("CUSER"))).name, ".dbf");
    const std::string whole = testsupport::TempDir::read(work);
    ASSERT_GT(whole.size(), 32u);
    // Three damaged states are tried in turn: an empty file, the first 20 bytes and the first 40
    // bytes of the intact table.
    for (const std::string& left : {std::string(), whole.substr(0, 20), whole.substr(0, 40)}) {
        testsupport::TempDir::write(work, left);
        // Removing the previous output means the read below can only pass if this round wrote the
        // file again.
        std::filesystem::remove(exportDir + "a.txt");
        EXPECT_EQ(maint::FILEEXP(cx), ExportResult::Written) << left.size() << " bytes left";
        EXPECT_EQ(testsupport::TempDir::read(exportDir + "a.txt"), "70-1234") << left.size() << " bytes left";
    }
    // No round shows a message; on failure the last text is printed.
    EXPECT_TRUE(site.ui.shown.empty()) << site.ui.lastText();
}

// The demo site's own Export.txt is used: CEXPORT points at export/, and the file name is the
// ticket followed by the STAT value, so 0000000007 with STAT 2 gives 0000000007-2.csv. The line
// holds the dates as 20240305 and includes 18500, which is W1 31000 minus W2 12500 and is not a
// field that is put.
TEST(DemoExportTest, TheDemoSiteWritesACsvLinePerWeighing) {
    testsupport::TempDir dir{"ts-demo-export"};
    core::NewSiteOptions o;
    o.dir = dir.path();
    o.demo = true;
    o.siteSource = std::string(TS_SOURCE_DIR) + "/site";
    core::createSite(o, nullptr);
    testsupport::TestContext t(dir.file("TRUCK.INI"));
    EXPECT_EQ(t.cx.text("CEXPORT"), dir.path() + "/export/");
    {
        // Both index files are attached before the append.
        auto w = store::Table::open(dir.file("WData"), store::OpenMode{false, false});
        w->addIndex(dir.file("wdata"));
        w->addIndex(dir.file("wdata2"));
        w->append();
        const std::pair<const char*, Value> fields[] = {{"STAT", Value::text("2")},
                                                        {"TICKET1", Value::text("0000000007")},
                                                        {"TRUCK", Value::text("70-1234")},
                                                        {"CARTYPE", Value::text("10W")},
                                                        {"COMPANY", Value::text("C001")},
                                                        {"PRODUCT", Value::text("P01")},
                                                        {"DAYIN", Value::date(day(2024, 3, 5))},
                                                        {"TMIN", Value::text("08:00:00")},
                                                        {"W1", Value::integer(31000, 6)},
                                                        {"TICKET2", Value::text("0000000009")},
                                                        {"DAYOUT", Value::date(day(2024, 3, 5))},
                                                        {"TMOUT", Value::text("09:10:00")},
                                                        {"W2", Value::integer(12500, 6)},
                                                        {"STAFF", Value::text("ADMIN")}};
        for (const auto& [name, v] : fields) w->put(name, v);
        // Closing before store::OPEN opens the table again for the export.
        w->close();
    }
    store::HelperContext hc = t.cx.helpers();
    ASSERT_TRUE(store::OPEN(hc, dir.path() + "/", "WData", "STAT+TRUCK", false, "WEIGHT DATA", "wdata"));
    t.cx.areas().current().goTop();
    // If the export fails, the last message shown is printed.
    EXPECT_EQ(maint::FILEEXP(t.cx), ExportResult::Written) << t.ui.lastText();
    EXPECT_EQ(testsupport::TempDir::read(dir.path() + "/export/out/0000000007-2.csv"),
              "2,0000000007,70-1234,10W,C001,P01,20240305,08:00:00,31000,0000000009,20240305,09:10:00,12500,18500,"
              "ADMIN\r\n");
}

}  // namespace
}  // namespace mainttest
