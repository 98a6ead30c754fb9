// The tsdb table commands as installers and our acceptance checks run them: the bench
// generator's table (byte for byte the reference's), index, seek, check, dump and info,
// with their exact output formats; and index, check and repair on a site in use or
// damaged.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "IndexSizes.h"
#include "TempDir.h"
#include "store/Schemas.h"
#include "store/Table.h"

using testsupport::TempDir;

namespace {

const std::string kTsdb = std::string(TS_BINARY_DIR) + "/tools/tsdb/tsdb";

struct Result {
    int code;
    std::string out;
};

Result tsdb(const std::string& args) {
    testsupport::CommandResult c = testsupport::runCommand(kTsdb + " " + args + " 2>/dev/null");
    return {c.status, c.output};
}

std::string sh(const std::string& cmd) { return testsupport::runCommand(cmd).output; }

class TsdbCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        Result r = tsdb("bench --records 100000 --dir " + dir->path() + " --steps generate,append");
        ASSERT_EQ(r.code, 0);
        ASSERT_TRUE(std::regex_match(r.out, std::regex("generate\t[0-9]+\\.[0-9]{3}\nappend\t[0-9]+\\.[0-9]{3}\n")))
            << r.out;
    }
    static void TearDownTestSuite() { delete dir; }
    static std::string t() { return *dir / "wdata.dbf"; }
    static TempDir* dir;
};
TempDir* TsdbCommands::dir = nullptr;

}  // namespace

TEST_F(TsdbCommands, TheGeneratedTableIsByteForByteTheReferenceOne) {
    EXPECT_EQ(sh("tail -c +5 " + t() + " | md5sum"), "b8db23b709f4eee79805bc6904fedf62  -\n");
    Result r = tsdb("info " + t());
    ASSERT_EQ(r.code, 0);
    for (const char* line : {"version\t0x03\n", "records\t100000\n", "header_count\t100000\n", "header_length\t1058\n",
                             "record_length\t289\n", "fields\t32\n", "PRICE\tN\t12\t4\n", "DAYIN\tD\t8\t0\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    r = tsdb("dump " + t());
    ASSERT_EQ(r.code, 0);
    std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(first,
              "1\t \t2\t90-7810             \t12W       \tC0176     \tP008      \t          \t"
              "OVERLOAD CHECKED    \t                    \t                    \t1\t2\t      2.3345\t"
              "     5.852\t      7.00\t0000000001\t20220101\t10:15:32\t 29339\t0000000001\t20220101\t"
              "10:25:06\t 26689\t  29339.0000\t  26689.0000\t   6186.4250\tST004 \tY\t 0\t 2\t1\t1\t"
              "                    ");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100000);
}

TEST_F(TsdbCommands, IndexSeekCheckAndDumpInIndexOrder) {
    std::string i1 = *dir / "wdata.ntx", i2 = *dir / "wdata2.ntx", iw = *dir / "w1.ntx";
    ASSERT_EQ(tsdb("index " + t() + " " + i1 + " 'STAT+TRUCK'").code, 0);
    ASSERT_EQ(tsdb("index " + t() + " " + i2 + " 'DTOS(DAYIN)+TMIN+TICKET1'").code, 0);
    ASSERT_EQ(tsdb("index " + t() + " " + iw + " W1").code, 0);
    EXPECT_EQ(fileSize(i1), 1024 * (1 + pagesFor(100000, 30)));
    EXPECT_EQ(fileSize(i2), 1024 * (1 + pagesFor(100000, 26)));

    EXPECT_EQ(tsdb("seek " + t() + " " + i2 + " 2022010110:15:320000000001").out, "1\t.T.\t.F.\n");
    EXPECT_EQ(tsdb("seek " + t() + " " + i2 + " 20300101").out, "100001\t.F.\t.T.\n");
    EXPECT_EQ(tsdb("seek " + t() + " " + i2 + " 20300101 --soft").out, "100001\t.F.\t.T.\n");
    EXPECT_EQ(tsdb("seek " + t() + " " + iw + " 29339").out, "1\t.T.\t.F.\n");
    EXPECT_EQ(tsdb("seek " + t() + " " + i1 + " '290-7810'").out.substr(0, 2), "1\t");

    // A soft seek lands where a walk in index order meets the first greater key.
    Result dump = tsdb("dump " + t() + " --order " + i2);
    ASSERT_EQ(dump.code, 0);
    std::istringstream lines(dump.out);
    std::string line, want;
    std::string prevDay;
    while (std::getline(lines, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, '\t')) cols.push_back(c);
        ASSERT_EQ(cols.size(), 34u);
        ASSERT_GE(cols[17], prevDay);  // DAYIN never goes back in this order
        prevDay = cols[17];
        if (want.empty() && cols[17] > "20220101") want = cols[0];
    }
    EXPECT_EQ(tsdb("seek " + t() + " " + i2 + " 2022010199 --soft").out, want + "\t.F.\t.F.\n");

    Result ok = tsdb("check " + t() + " " + i1 + " " + i2 + " " + iw);
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "ok\t" + i1 + "\t100000\nok\t" + i2 + "\t100000\nok\t" + iw + "\t100000\n");

    // Change a key field behind the index's back: check says which record is wrong.
    {
        std::fstream f(t(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1058 + 4 * 289 + 1);  // STAT of record 5
        f.put('9');
    }
    Result bad = tsdb("check " + t() + " " + i1 + " " + i2);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("ok\t" + i2), std::string::npos);
    EXPECT_NE(bad.out.find("error\t" + i1 + "\trecord 5 is indexed under a key other than '9"), std::string::npos)
        << bad.out;
    // Rebuilding mends it.
    ASSERT_EQ(tsdb("index " + t() + " " + i1 + " 'STAT+TRUCK'").code, 0);
    EXPECT_EQ(tsdb("check " + t() + " " + i1).code, 0);
}

TEST_F(TsdbCommands, BadInputGivesAClearErrorAndAnExitCode) {
    std::string junk = *dir / "junk.dbf";
    std::ofstream(junk) << "this is not a table at all, just some text";
    Result r = tsdb("info " + junk);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(sh(kTsdb + " info " + junk + " 2>&1").find("Corruption detected"), std::string::npos);
    EXPECT_EQ(tsdb("seek " + t()).code, 2);
    EXPECT_EQ(tsdb("info " + *dir / "missing.dbf").code, 1);
    EXPECT_EQ(tsdb("index " + t() + " " + *dir / "x.ntx" + " 'TRIM(TRUCK)+NOSUCH'").code, 1);
}

namespace {

const std::string kWorker = std::string(TS_BINARY_DIR) + "/tests/store/store_worker";

// A site's weighing table with its two indexes, for the commands an administrator runs on
// a site: weighings enough that a check takes longer than another station's lock lease,
// the indexes built by tsdb itself.
constexpr int kRecords = 20000;

class TsdbOnASite : public ::testing::Test {
protected:
    void SetUp() override {
        store::createTable(*store::findSchema("WData"), dir.path());
        {
            auto t = store::Table::open(dir / "WData", store::OpenMode{false, false});
            for (int i = 1; i <= kRecords; ++i) {
                ASSERT_TRUE(t->append());
                char ticket[11];
                std::snprintf(ticket, sizeof ticket, "%010d", i);
                t->put("TICKET1", xbase::Value::text(ticket));
                t->put("STAT", xbase::Value::text(i % 4 ? "2" : "1"));
                t->put("TRUCK", xbase::Value::text("T" + std::to_string(i * 37 % 1000)));
                t->put("W1", xbase::Value::integer(i));
            }
        }
        ASSERT_EQ(tsdb("index " + t() + " " + i1() + " 'STAT+TRUCK'").code, 0);
        ASSERT_EQ(tsdb("index " + t() + " " + i2() + " 'DTOS(DAYIN)+TMIN+TICKET1'").code, 0);
    }
    std::string t() const { return dir / "WData.dbf"; }
    std::string i1() const { return dir / "wdata.ntx"; }
    std::string i2() const { return dir / "wdata2.ntx"; }
    std::string check() const { return "check " + t() + " " + i1() + " " + i2(); }
    TempDir dir;
};

}  // namespace

// A rebuild needs the table alone, builds into a new file that replaces the old one only
// when complete, and never writes over a table.
TEST_F(TsdbOnASite, AnIndexIsRebuiltOnlyOnATableNobodyHasOpenAndNeverHalfWay) {
    const std::string table = TempDir::read(t()), index = TempDir::read(i1());
    {
        testsupport::ChildProcess station({kWorker, "open", dir.path(), "shared", "60"});
        ASSERT_EQ(station.readLine(), "opened");
        EXPECT_EQ(tsdb("index " + t() + " " + i1() + " 'STAT+TRUCK'").code, 2);
        EXPECT_EQ(TempDir::read(i1()), index) << "an index in use was changed";
    }
    // The index path naming the table, or another table: refused, the tables untouched.
    store::createTable(*store::findSchema("Company"), dir.path());
    const std::string company = TempDir::read(dir / "Company.dbf");
    EXPECT_EQ(tsdb("index " + t() + " " + t() + " 'STAT+TRUCK'").code, 2);
    EXPECT_EQ(tsdb("index " + t() + " " + dir / "Company.dbf" + " 'STAT+TRUCK'").code, 2);
    EXPECT_EQ(TempDir::read(t()), table);
    EXPECT_EQ(TempDir::read(dir / "Company.dbf"), company);
    // Killed at each write of a rebuild: the old index stays, whole and in use.
    int killed = 0;
    for (int n = 1; n <= 8; ++n) {
        int code = testsupport::runCommand("TS_FAULT=kill@" + std::to_string(n) + " " + kTsdb + " index " + t() + " " +
                                           i1() + " 'STAT+TRUCK' 2>/dev/null")
                       .status;
        if (code == 0) break;  // the rebuild has fewer writes
        EXPECT_EQ(code, 128 + SIGKILL) << n;
        EXPECT_EQ(TempDir::read(i1()), index) << "killed at write " << n;
        ++killed;
    }
    EXPECT_GE(killed, 3);
    Result ok = tsdb(check());
    EXPECT_EQ(ok.code, 0) << ok.out;
    // What the killed builds left beside the index is gone after the next build.
    ASSERT_EQ(tsdb("index " + t() + " " + i1() + " 'STAT+TRUCK'").code, 0);
    EXPECT_EQ(sh("ls " + dir.path() + " | grep -c '\\.new' || true"), "0\n");
}

// Three stations saving all the while: every check finds both indexes sound (the check
// waits for a moment without saves and holds them off while it runs).
TEST_F(TsdbOnASite, CheckOnATableInUseReportsNoFalseErrors) {
    std::vector<std::unique_ptr<testsupport::ChildProcess>> stations;
    for (int i = 1; i <= 3; ++i)
        stations.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{kWorker, "hammer", dir.path(), "4", std::to_string(i)}));
    int checks = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        Result r = tsdb(check());
        EXPECT_EQ(r.code, 0) << r.out;
        ++checks;
    }
    for (auto& s : stations) {
        std::vector<std::string> lines;
        EXPECT_EQ(s->finish(lines, 60), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "done");
    }
    EXPECT_GE(checks, 3);
    EXPECT_EQ(tsdb(check()).code, 0);
}

// A table the open refuses is repaired: every whole record kept, the header mended, what
// was done said; then its indexes are rebuilt.
TEST_F(TsdbOnASite, RepairKeepsEveryWholeRecordAndSaysWhatItDid) {
    const std::string good = TempDir::read(t());
    const std::size_t hl = 1058, rl = 289;
    Result healthy = tsdb("repair " + t());
    EXPECT_EQ(healthy.code, 0);
    EXPECT_EQ(healthy.out, t() + ": nothing to repair\n");
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
        std::uint32_t records;  // whole records left
        std::vector<std::string> said;
    } damages[] = {
        {"header length off by 32",
         [](std::string& b) { b[8] = static_cast<char>(0x42); },
         kRecords,
         {"header length 1090 -> 1058 (32 fields)"}},
        {"cut inside record 201",
         [&](std::string& b) { b.resize(hl + 200 * rl + 100); },
         200,
         {"record count " + std::to_string(kRecords) + " -> 200",
          "100 bytes after record 200 (part of a record) removed"}},
    };
    for (const Damage& d : damages) {
        std::string b = good;
        d.apply(b);
        TempDir::write(t(), b);
        Result refused = tsdb("info " + t());
        EXPECT_EQ(refused.code, 1) << d.what;
        Result r = tsdb("repair " + t());
        EXPECT_EQ(r.code, 0) << d.what;
        for (const std::string& s : d.said) EXPECT_NE(r.out.find(t() + ": " + s), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("rebuild its indexes"), std::string::npos) << r.out;
        Result info = tsdb("info " + t());
        ASSERT_EQ(info.code, 0) << d.what;
        EXPECT_NE(info.out.find("records\t" + std::to_string(d.records) + "\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("header_count\t" + std::to_string(d.records) + "\n"), std::string::npos) << info.out;
        // Every whole record as it was.
        std::string now = TempDir::read(t());
        EXPECT_EQ(now.substr(hl, d.records * rl), good.substr(hl, d.records * rl)) << d.what;
        ASSERT_EQ(tsdb("index " + t() + " " + i1() + " 'STAT+TRUCK'").code, 0);
        ASSERT_EQ(tsdb("index " + t() + " " + i2() + " 'DTOS(DAYIN)+TMIN+TICKET1'").code, 0);
        EXPECT_EQ(tsdb(check()).code, 0) << d.what;
    }
    TempDir::write(t(), good);
    testsupport::ChildProcess station({kWorker, "open", dir.path(), "shared", "60"});
    ASSERT_EQ(station.readLine(), "opened");
    EXPECT_EQ(tsdb("repair " + t()).code, 2);
}
