// The store's own side files (the save journal while it is made, the replacing pack's new
// table and indexes, the note of its renames, an index built beside its old file) are made
// new and exclusive under random names: whatever stands under the names they once had (a
// symlink into another file, a FIFO) is neither written through nor waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleWeighings.h"
#include "TempDir.h"
#include "store/IndexCheck.h"
#include "store/SaveJournal.h"
#include "store/TableReplace.h"

using storetest::openWData;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

bool isFifo(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(SideFileTest, NamesPlantedWhereTheSideFilesWereMadeAreLeftAlone) {
    TempDir dir("ts-side");
    storetest::makeSampleWeighings(dir.path(), {"a small table", 30, false});
    const std::string table = dir.file("WData.dbf");
    ASSERT_TRUE(fs::exists(table));
    store::SaveJournal::dropNotes(table);  // the first save makes it anew
    const std::string pid = std::to_string(::getpid());
    const std::string victim = dir.file("victim.txt");
    const std::string kept = "not to be written\n";
    TempDir::write(victim, kept);
    // The names the side files had, each a symlink to the victim or a FIFO.
    const std::vector<std::string> links = {
        store::SaveJournal::pathFor(table) + ".new" + pid,  // the journal while it is made
        store::replaceNotePath(table) + ".new",             // the note of the pack's renames
        table + ".pack",                                    // the pack's new table
        dir.file("wdata.ntx.pack"),                         // ... and its new indexes
        dir.file("wdata2.ntx.pack.new" + pid),              // an index built beside its name
        dir.file("wdata.ntx.new" + pid),
    };
    const std::vector<std::string> fifos = {
        store::SaveJournal::pathFor(table) + ".new",
        dir.file("wdata2.ntx.pack"),
        dir.file("wdata.ntx.pack.new" + pid),
    };
    for (const std::string& l : links) ASSERT_EQ(::symlink(victim.c_str(), l.c_str()), 0) << l;
    for (const std::string& f : fifos) ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0) << f;

    {
        // A save makes the journal; the pack replaces the table and both indexes.
        auto t = openWData(dir.path());
        ASSERT_TRUE(t->append());
        t->put("TICKET1", xbase::Value::text("SIDE000001"));
        t->put("TRUCK", xbase::Value::text("T-SIDE"));
        t->commit();
        t->unlock();
        t->close();
        auto x = store::Table::open(dir.path() + "/WData", store::OpenMode{false, false});
        for (std::uint32_t r = 2; r <= 31; r += 2) {
            x->goTo(r);
            x->deleteRecord();
        }
        store::PackOutcome out = store::packReplacing(
            *x, {{dir.path() + "/wdata", "STAT+TRUCK"}, {dir.path() + "/wdata2", "DTOS(DAYIN)+TMIN+TICKET1"}});
        EXPECT_EQ(out.kept, 16u);
        EXPECT_EQ(out.removed, 15u);
    }
    EXPECT_TRUE(TempDir::read(victim) == kept) << "the file a planted symlink points to was written";
    for (const std::string& l : links) EXPECT_TRUE(fs::is_symlink(l)) << l;
    for (const std::string& f : fifos) EXPECT_TRUE(isFifo(f)) << f;

    auto t = openWData(dir.path());
    EXPECT_EQ(t->recCount(), 16u);
    for (int o = 1; o <= 2; ++o) {
        store::IndexCheckResult r = store::checkIndex(*t, o);
        EXPECT_TRUE(r.ok) << "order " << o << ": " << (r.problems.empty() ? "" : r.problems[0]);
        EXPECT_EQ(r.entries, 16u);
    }
}

}  // namespace
