// The export as the weighing saves run it: one file per weigh-in and weigh-out, nothing
// without CEXPORT, and a failing export that leaves the saved weighing as it is.
#include <filesystem>

#include "../weighing/WeighingFixture.h"
#include "TempDir.h"
#include "maint/FileExport.h"
#include "weighing/Export.h"

namespace weighing::testing {
namespace {

// Runs on the weighing fixture, with FILEEXP installed as the exporter that each weighing save
// calls, writing into an EXPORT folder of the site.
class WeighingExportTest : public WeighingTest {
protected:
    std::string exportDir = site.folder() + "EXPORT/";
    WeighingExportTest() {
        std::filesystem::create_directories(exportDir);
        installExporter([](core::Context& c) { maint::FILEEXP(c); });
    }
    // Removes the exporter so that later tests run without one.
    ~WeighingExportTest() override { installExporter({}); }
    void script(const std::string& text) { testsupport::TempDir::write(exportDir + "Export.txt", text); }
    std::size_t files() {
        std::size_t n = 0;
        // Counts only .csv entries, because the script file Export.txt sits in the same folder.
        for (const auto& e : std::filesystem::directory_iterator(exportDir)) n += e.path().extension() == ".csv";
        return n;
    }
};

TEST_F(WeighingExportTest, EachSaveWritesItsFile) {
    cx().setText("CEXPORT", exportDir);
    script(
        "FILE=CEXPORT+TRIM(wdata->TICKET1)+'-'+wdata->STAT+'.csv'\r\n"
        "DATA=TRIM(wdata->TRUCK)+','+LTRIM(STR(wdata->W1))+','+LTRIM(STR(wdata->W2))+CHR(13)+CHR(10)\r\n");
    // complete saves twice, so two files result: the weigh-in with STAT 1 and W2 still 0, then the
    // weigh-out with STAT 2 and both weights.
    complete("70-1234", 31000, 12500);
    EXPECT_EQ(testsupport::TempDir::read(exportDir + "0000000001-1.csv"), "70-1234,31000,0\r\n");
    EXPECT_EQ(testsupport::TempDir::read(exportDir + "0000000001-2.csv"), "70-1234,31000,12500\r\n");
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(WeighingExportTest, NoExportFolderNoExport) {
    // With CEXPORT empty nothing is written and nothing is shown, even though a script is present.
    cx().setText("CEXPORT", "");
    script("FILE=CEXPORT+'x.csv'\r\nDATA='A'\r\n");
    weighIn("70-1234", 31000);
    EXPECT_EQ(files(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(WeighingExportTest, AFailingExportLeavesTheWeighingSaved) {
    cx().setText("CEXPORT", exportDir);
    // DATA comes before FILE here, and the export stops with EMPTY FILENAME !
    script("DATA='A'\r\nFILE=CEXPORT+'x.csv'\r\n");
    weighIn("70-1234", 31000);
    EXPECT_EQ(messages(), std::vector<std::string>{"EMPTY FILENAME !"});
    auto w = openTable("WData");
    // The failed export still leaves the weigh-in saved: one record, in process, with its weight.
    ASSERT_EQ(w->recCount(), 1u);
    w->goTop();
    EXPECT_EQ(w->get("STAT").str(), "1");
    EXPECT_EQ(w->get("W1").num(), 31000);
    // The next weighing goes on as usual.
    site.ui.shown.clear();
    weighIn("80-9999", 20000);
    EXPECT_EQ(messages(), std::vector<std::string>{"EMPTY FILENAME !"});
}

}  // namespace
}  // namespace weighing::testing
