/*
 * Tests core::createSite, which builds a site folder from the source site files. The result has
 * TRUCK.INI with absolute paths, the subfolders, every schema table and index, counters, sounds
 * and an ADMIN user. That user's password is random on a real site and ADMIN on the demo. Each new
 * site is read back with readConfiguration and logged into through USERCHK. The tests also check
 * the demo's sample records and report formats, and that an existing site or a file in the way is
 * refused. The last test covers how installedSiteSource locates site files for an installed
 * program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "TestContext.h"
#include "core/Login.h"
#include "core/NewSite.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "ports/Paths.h"
#include "ports/Profile.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

class NewSiteTest : public ::testing::Test {
protected:
    TempDir tmp{"ts-newsite"};
    std::string pictures;
    // Builds a site under tmp/site from the source tree's site folder; the callback records the
    // pictures folder that createSite reports.
    core::NewSiteResult make(bool demo) {
        core::NewSiteOptions o;
        o.dir = tmp.file("site");
        o.demo = demo;
        o.siteSource = std::string(TS_SOURCE_DIR) + "/site";
        return core::createSite(o, [this](const std::string& d) { pictures = d; });
    }
    // Opens a table of the built site by its bare name and returns its record count.
    std::int64_t count(const std::string& table) {
        store::OpenMode m;
        auto t = store::Table::open(tmp.file("site/") + table, m);
        return t->recCount();
    }
};

TEST_F(NewSiteTest, ARealSiteIsCompleteAndItsAdministratorCanLogIn) {
    auto r = make(false);
    // The temp path is resolved with canonical because the ini paths are compared against the
    // resolved folder with a trailing slash.
    const std::string dir = fs::canonical(tmp.file("site")).string() + "/";
    EXPECT_EQ(r.iniPath, dir + "TRUCK.INI");
    EXPECT_EQ(pictures, dir + "bitmaps");
    ports::Profile ini(r.iniPath);
    EXPECT_EQ(ini.readString("Path", "Table", ""), dir);
    EXPECT_EQ(ini.readString("Path", "Exe", ""), dir);
    EXPECT_EQ(ini.readString("Path", "Work", ""), dir + "WORK/");
    EXPECT_EQ(ini.readString("Path", "BackUp", ""), dir + "backup/");
    EXPECT_EQ(ini.readString("Misc", "Sound", ""), "Y");  // the rest of the file is complete
    for (const char* sub : {"WORK", "backup", "bitmaps", "sounds"}) EXPECT_TRUE(fs::is_directory(dir + sub)) << sub;
    // Each schema needs its .dbf, and each of its indexes needs an .ntx, in the site folder.
    for (const auto& s : store::siteSchemas()) {
        EXPECT_TRUE(ports::pathExists(dir + s.name + ".dbf")) << s.name;
        for (const auto& ix : s.indexes) EXPECT_TRUE(ports::pathExists(dir + ix.file + ".ntx")) << ix.file;
    }
    EXPECT_EQ(count("consec"), 2);
    EXPECT_EQ(count("Company"), 0);  // no sample codes on a real site
    EXPECT_TRUE(fs::exists(dir + "sounds/TSound01.wav"));

    ASSERT_EQ(r.user, "ADMIN");
    ASSERT_EQ(r.password.size(), 6u);
    // The generated password uses only upper-case letters and the digits 2 to 9.
    for (char c : r.password) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '9')) << r.password;

    testsupport::TestContext t;
    core::readConfiguration(t.cx, r.iniPath, nullptr);
    // On a real site the ADMIN password is refused and only the generated one logs in. That login
    // grants allRights in the first 14 characters of CTRUSTEE.
    EXPECT_FALSE(core::USERCHK(t.cx, "ADMIN", "ADMIN"));
    EXPECT_TRUE(core::USERCHK(t.cx, "ADMIN", r.password));
    EXPECT_EQ(t.cx.text("CTRUSTEE").substr(0, 14), core::allRights());
}

TEST_F(NewSiteTest, TheCountersStartAtOne) {
    make(false);
    store::OpenMode m;
    auto t = store::Table::open(tmp.file("site/consec"), m);
    // Both consec records start with CODE 1, blank-padded to ten characters.
    for (std::uint32_t rec : {1u, 2u}) {
        t->goTo(rec);
        EXPECT_EQ(t->get("CODE").str(), "1         ");
    }
}

TEST_F(NewSiteTest, TheDemoSiteHasSampleCodesAndAKnownPassword) {
    auto r = make(true);
    EXPECT_EQ(r.password, "ADMIN");
    for (const char* table : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Replist"})
        EXPECT_GT(count(table), 0) << table;
    // The demo has exactly one user and no WData records.
    EXPECT_EQ(count("Userlist"), 1);
    EXPECT_EQ(count("WData"), 0);

    testsupport::TestContext t;
    core::readConfiguration(t.cx, r.iniPath, nullptr);
    EXPECT_TRUE(core::USERCHK(t.cx, "ADMIN", "ADMIN"));
    // The demo's weight dialog offers CANCEL.
    EXPECT_EQ(t.cx.text("LRW_EXIT"), "1");
    // The code indexes know the sample records.
    store::HelperContext hc = t.cx.helpers();
    ASSERT_TRUE(store::OPEN(hc, t.cx.text("CDRV1"), "Product", "code", false, "Product", "Product"));
    store::Table& p = t.cx.areas().current();
    // The sample GRAVEL code must be found through the Product order and must carry a positive
    // PRICE_T.
    ASSERT_TRUE(p.seek(xbase::Value::text("GRAVEL")));
    EXPECT_GT(p.get("PRICE_T").num(), 0);
}

// The report code table lists the shipped reports (site/replist*.tsv), and each report
// has its format file beside the tables; the in-process report's too.
TEST_F(NewSiteTest, EveryDemoReportHasItsFormat) {
    make(true);
    const std::string dir = fs::canonical(tmp.file("site")).string() + "/";
    store::OpenMode m;
    auto t = store::Table::open(dir + "Replist", m);
    std::vector<std::string> codes;
    // CODE is read blank-padded and trimmed before it is compared or used as a file name.
    for (t->goTop(); !t->eof(); t->skip()) codes.push_back(std::string(xbase::trimBlanks(t->get("CODE").str())));
    for (const char* code : {"WDAILY", "DAILY", "COD01", "COD04", "COD07"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    // Turning the codes into a set shrinks the count if any code appears twice.
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "a code twice";
    for (const std::string& code : codes) EXPECT_TRUE(ports::pathExists(dir + code + ".txt")) << code;
    EXPECT_TRUE(ports::pathExists(dir + "inproc.txt"));
}

TEST_F(NewSiteTest, AnExistingSiteIsNotOverwritten) {
    auto first = make(true);
    std::string before = TempDir::read(first.iniPath);
    // SiteExists is thrown and the first site's ini stays byte for byte as it was; its demo
    // password still logs in.
    EXPECT_THROW(make(false), core::SiteExists);
    EXPECT_EQ(TempDir::read(first.iniPath), before);
    testsupport::TestContext t;
    core::readConfiguration(t.cx, first.iniPath, nullptr);
    EXPECT_TRUE(core::USERCHK(t.cx, "ADMIN", "ADMIN"));
}

TEST_F(NewSiteTest, AFileInTheWayIsAClearError) {
    // A regular file sits at the site path, so createSite must fail with an exception instead of
    // building there.
    TempDir::write(tmp.file("site"), "not a folder");
    try {
        make(false);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("not a folder"), std::string::npos) << e.what();
    }
}

// An installed program finds the site files in its prefix's share/truckscale, and only a
// folder that holds the scripts counts (a stray empty one is not taken for them).
TEST(InstalledSiteSource, IsTheSharedFolderBesideTheProgramsFolder) {
    TempDir tmp("ts-installed");
    fs::create_directories(tmp.file("usr/bin"));
    fs::create_directories(tmp.file("usr/share/truckscale/scripts"));
    fs::create_directories(tmp.file("opt/bin"));
    fs::create_directories(tmp.file("opt/share/truckscale/sounds"));
    // The expected path is normalised, so a program path through bin/../bin must give the same
    // folder.
    const std::string usr = fs::path(tmp.file("usr/share/truckscale")).lexically_normal().string();
    struct Case {
        std::string program, expected;
    } cases[] = {
        {tmp.file("usr/bin/truckscale"), usr},
        {tmp.file("usr/bin/../bin/truckscale"), usr},
        {tmp.file("opt/bin/truckscale"), ""},    // share/truckscale without the scripts
        {tmp.file("build/app/truckscale"), ""},  // a build tree
        {"", ""},
    };
    // Anything that is not under a bin folder beside share/truckscale/scripts gives an empty
    // string.
    for (const Case& c : cases) EXPECT_EQ(core::installedSiteSource(c.program), c.expected) << c.program;
}

}  // namespace
