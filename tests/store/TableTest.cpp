#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "store/FieldCodec.h"
#include "store/IndexCheck.h"
#include "store/NtxFormat.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

std::vector<unsigned char> fileBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string trimmed(const Value& v) {
    std::string s = v.str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Appends one weighing with a truck, status and times.
void addWeighing(Table& t, const char* stat, const char* truck, const char* day, const char* time, int w1) {
    ASSERT_TRUE(t.append());
    if (t.shared()) {
        ASSERT_TRUE(t.lockCurrent());
    }
    t.put("STAT", Value::text(stat));
    t.put("TRUCK", Value::text(truck));
    t.put("DAYIN", Value::date(parseDtos(day)));
    t.put("TMIN", Value::text(time));
    char ticket[11];
    std::snprintf(ticket, sizeof ticket, "%010u", t.recno());
    t.put("TICKET1", Value::text(ticket));
    t.put("W1", Value::integer(w1));
    t.put("PRICE", Value::number(2.3345, 4));
    t.commit();
    if (t.shared()) t.unlock();
}

std::vector<std::uint32_t> walk(Table& t) {
    std::vector<std::uint32_t> r;
    for (t.goTop(); !t.eof(); t.skip()) r.push_back(t.recno());
    return r;
}

std::vector<std::uint32_t> walkBack(Table& t) {
    std::vector<std::uint32_t> r;
    for (t.goBottom(); !t.bof(); t.skip(-1)) {
        r.push_back(t.recno());
        if (r.size() > 1000) break;
    }
    return r;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { createTable(*findSchema("WData"), dir.path()); }
    std::unique_ptr<Table> openW(bool shared = false) {
        auto t = Table::open(dir / "WDATA", OpenMode{shared, false});
        t->addIndex(dir / "wdata");
        t->addIndex(dir / "wdata2");
        return t;
    }
    TempDir dir;
};

}  // namespace

TEST_F(TableTest, ANewTableIsWrittenAsTheDriverWritesIt) {
    auto b = fileBytes(dir / "WData.dbf");
    ASSERT_EQ(b.size(), 32u + 32 * 32 + 2 + 1);  // header, 32 fields, 0x0D 0x00, EOF byte
    EXPECT_EQ(b[0], 0x03);
    EXPECT_GT(b[1], 100);  // year - 1900
    EXPECT_EQ(b[4] | b[5] << 8, 0);
    EXPECT_EQ(b[8] | b[9] << 8, 1058);
    EXPECT_EQ(b[10] | b[11] << 8, 289);
    EXPECT_EQ(b[32 + 32 * 32], 0x0D);
    EXPECT_EQ(b.back(), 0x1A);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[32]), 4), "STAT");
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(b[32 + 11 * 32 + 16], 12);  // PRICE N12.4
    EXPECT_EQ(b[32 + 11 * 32 + 17], 4);
    auto ix = fileBytes(dir / "wdata2.ntx");
    ASSERT_EQ(ix.size(), 2048u);  // header and one empty root page
    EXPECT_EQ(ix[0] | ix[1] << 8, 6);
    EXPECT_EQ(ix[14] | ix[15] << 8, 26);  // key size
    EXPECT_EQ(ix[18] | ix[19] << 8, 26);  // keys per page
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&ix[22])), "dtos(dayin)+tmin+ticket1");
}

TEST_F(TableTest, ExclusiveAppendsAreReadBackAndTheHeaderKeptRightAtClose) {
    {
        auto t = openW();
        addWeighing(*t, "2", "90-7810", "20220101", "10:15:32", 29339);
        addWeighing(*t, "1", "71-0001", "20220102", "08:00:00", 12000);
        t->close();
    }
    auto b = fileBytes(dir / "WData.dbf");
    EXPECT_EQ(b.size(), 1058u + 2 * 289 + 1);
    EXPECT_EQ(b[4], 2);
    EXPECT_EQ(b.back(), 0x1A);
    auto t = Table::open(dir / "wdata", OpenMode{true, true});
    EXPECT_EQ(t->recCount(), 2u);
    t->goTo(1);
    EXPECT_EQ(trimmed(t->get("TRUCK")), "90-7810");
    EXPECT_EQ(t->get("W1").intValue(), 29339);
    EXPECT_EQ(std::string(t->raw(t->fieldIndex("PRICE"))), "      2.3345");
    EXPECT_EQ(std::string(t->raw(t->fieldIndex("DAYOUT"))), "        ");
    EXPECT_EQ(t->get("dayin").jdn(), jdnFromYmd(2022, 1, 1));
}

TEST_F(TableTest, SharedAppendsRewriteTheHeaderAndLeaveNoEndMark) {
    auto t = openW(true);
    addWeighing(*t, "2", "90-7810", "20220101", "10:15:32", 29339);
    addWeighing(*t, "2", "90-7811", "20220101", "10:16:00", 1);
    auto b = fileBytes(dir / "WData.dbf");
    EXPECT_EQ(b.size(), 1058u + 2 * 289);  // the create's 0x1A was overwritten
    EXPECT_EQ(b[4], 2);
    // The second append stamps the header from the remembered date: still today's.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    if (tm.tm_hour != 0 || tm.tm_min != 0) {  // not across midnight
        EXPECT_EQ(b[1], tm.tm_year);
        EXPECT_EQ(b[2], tm.tm_mon + 1);
        EXPECT_EQ(b[3], tm.tm_mday);
    }
    t->close();
    EXPECT_EQ(fileBytes(dir / "WData.dbf").size(), 1058u + 2 * 289);
}

TEST_F(TableTest, TheCountComesFromTheFileSizeNotTheHeader) {
    {
        auto t = openW();
        for (int i = 0; i < 3; ++i) addWeighing(*t, "2", "A", "20220101", "10:00:00", i);
    }
    // A stale header count (a writer stopped before rewriting it) and a torn last
    // record, as a crash leaves them.
    {
        std::fstream f(dir / "WData.dbf", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.put(1);
        f.seekp(1058 + 3 * 289 - 1);  // over the end mark: no 0x1A, plus half a record
        std::string junk(150, 'x');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto t = Table::open(dir / "wdata", OpenMode{true, false});
    EXPECT_EQ(t->recCount(), 3u);
    t->goBottom();
    EXPECT_EQ(t->recno(), 3u);
    t->skip();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4u);
}

TEST_F(TableTest, NavigationInRecordOrderSetsBofAndEof) {
    auto t = openW();
    t->setOrder(0);
    t->goTop();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
    for (int i = 0; i < 3; ++i) addWeighing(*t, "2", "A", "20220101", "10:00:00", i);
    t->goTop();
    EXPECT_FALSE(t->bof());
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
    t->skip(5);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_EQ(t->get("W1").intValue(), 0);  // the blank phantom record
    t->skip(-1);
    EXPECT_EQ(t->recno(), 3u);
    t->goTo(0);
    EXPECT_TRUE(t->eof());
    t->goTo(2);
    EXPECT_EQ(t->get("W1").intValue(), 1);
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(TableTest, IndexOrderSeekAndChangedKeys) {
    auto t = openW();
    addWeighing(*t, "2", "B", "20220102", "10:00:00", 1);  // 1
    addWeighing(*t, "1", "C", "20220101", "12:00:00", 2);  // 2
    addWeighing(*t, "2", "A", "20220101", "09:00:00", 3);  // 3
    addWeighing(*t, "2", "A", "20220103", "07:00:00", 4);  // 4: same stat+truck as 3
    t->setOrder(1);                                        // stat+truck
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3, 4, 1}));
    EXPECT_EQ(walkBack(*t), (std::vector<std::uint32_t>{1, 4, 3, 2}));
    t->setOrder(2);  // date, time, ticket
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{3, 2, 1, 4}));

    struct SeekCase {
        const char* key;
        bool soft;
        bool found;
        std::uint32_t recno;
    } cases[] = {
        {"20220101", false, true, 3},         // prefix
        {"2022010112", false, true, 2},       // longer prefix
        {"20220101120000", false, false, 5},  // "12:00:00" is not "120000": EOF
        {"20220101120000", true, false, 2},   // soft: next greater key ("12:" > "120")
        {"20220104", true, false, 5},         // nothing greater: EOF
        {"", false, true, 3},                 // empty key: the first
    };
    for (const SeekCase& c : cases) {
        EXPECT_EQ(t->seek(Value::text(c.key), c.soft), c.found) << c.key;
        EXPECT_EQ(t->found(), c.found) << c.key;
        EXPECT_EQ(t->recno(), c.recno) << c.key;
        EXPECT_EQ(t->eof(), c.recno == 5) << c.key;
    }
    // E_SEEK's position: after the last key starting with the prefix, then one back.
    t->seekAfter("20220101");
    EXPECT_EQ(t->recno(), 1u);
    t->skip(-1);
    EXPECT_EQ(t->recno(), 2u);
    t->seekAfter("20220103");
    EXPECT_TRUE(t->eof());
    t->skip(-1);
    EXPECT_EQ(t->recno(), 4u);

    // Changing key fields moves the record in both indexes.
    t->goTo(1);
    t->put("TRUCK", Value::text("0"));
    t->put("DAYIN", Value::date(parseDtos("20211231")));
    t->commit();
    t->setOrder(1);
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 1, 3, 4}));
    t->setOrder(2);
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 3, 2, 4}));
    for (int o = 1; o <= 2; ++o) EXPECT_TRUE(checkIndex(*t, o).ok) << o;
}

TEST_F(TableTest, EqualKeysKeepTheirInsertionOrder) {
    auto t = openW();
    for (int i = 0; i < 5; ++i) addWeighing(*t, "2", "SAME", "20220101", "10:00:00", i);
    t->setOrder(1);
    // Record 2 leaves the run and comes back: it goes after the other equal keys.
    t->goTo(2);
    t->put("TRUCK", Value::text("OTHER"));
    t->goTo(2);
    t->put("TRUCK", Value::text("SAME"));
    t->flush();
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 3, 4, 5, 2}));
    EXPECT_TRUE(t->seek(Value::text("2SAME"), false, true));
    EXPECT_EQ(t->recno(), 2u);  // SEEK LAST
    // A rebuild puts equal keys back in record order.
    t->reindex();
    t->setOrder(1);
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(TableTest, DeletedRecordsStayIndexedUntilPack) {
    auto t = openW();
    for (int i = 1; i <= 6; ++i) addWeighing(*t, i % 2 ? "2" : "1", "T", "20220101", "10:00:00", i);
    t->goTo(2);
    t->deleteRecord();
    t->goTo(5);
    t->deleteRecord();
    t->goTo(2);
    EXPECT_TRUE(t->deleted());
    t->setOrder(1);
    EXPECT_EQ(walk(*t).size(), 6u);
    t->goTo(5);
    t->recall();
    t->goTo(5);
    EXPECT_FALSE(t->deleted());
    t->pack();
    EXPECT_EQ(t->recCount(), 5u);
    EXPECT_EQ(t->recno(), 1u);
    std::vector<std::int64_t> w;
    t->setOrder(0);
    for (t->goTop(); !t->eof(); t->skip()) w.push_back(t->get("W1").intValue());
    EXPECT_EQ(w, (std::vector<std::int64_t>{1, 3, 4, 5, 6}));
    for (int o = 1; o <= 2; ++o) EXPECT_TRUE(checkIndex(*t, o).ok) << o;
    t->close();
    EXPECT_EQ(fileBytes(dir / "WData.dbf").size(), 1058u + 5 * 289 + 1);

    t = openW();
    t->zap();
    EXPECT_EQ(t->recCount(), 0u);
    EXPECT_TRUE(t->eof());
    t->close();
    EXPECT_EQ(fileBytes(dir / "WData.dbf").size(), 1059u);
    EXPECT_EQ(fileBytes(dir / "wdata2.ntx").size(), 2048u);
}

TEST_F(TableTest, PackAndZapNeedExclusiveUse) {
    auto t = openW(true);
    for (auto op : {&Table::pack, &Table::zap}) {
        try {
            (t.get()->*op)();
            FAIL();
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.genCode, xbase::EG_SHARED);
        }
    }
}

TEST_F(TableTest, SharedWritesNeedALock) {
    auto t = openW(true);
    addWeighing(*t, "2", "A", "20220101", "10:00:00", 1);
    t->goTo(1);
    try {
        t->put("W1", Value::integer(5));
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_UNLOCKED);
    }
    ASSERT_TRUE(t->lockCurrent());
    t->put("W1", Value::integer(5));
    t->unlock();
    t->goTo(1);
    EXPECT_EQ(t->get("W1").intValue(), 5);
}

TEST_F(TableTest, LocksInOneProcessDoNotOverlap) {
    auto a = openW(true);
    for (int i = 0; i < 3; ++i) addWeighing(*a, "2", "A", "20220101", "10:00:00", i);
    auto b = Table::open(dir / "wdata", OpenMode{true, false}, "B");
    a->goTo(2);
    b->goTo(2);
    ASSERT_TRUE(a->lockCurrent());
    EXPECT_FALSE(b->lockCurrent());  // a second work area is another locker
    EXPECT_FALSE(b->lockFile());
    b->goTo(3);
    EXPECT_TRUE(b->lockCurrent());
    a->goTo(3);
    EXPECT_TRUE(a->lockRecord(1));
    a->unlock();
    b->unlock();
    EXPECT_TRUE(b->lockFile());
    EXPECT_FALSE(a->append());  // the new record's lock falls in the file lock
    b->unlock();
    EXPECT_TRUE(a->append());
    // An exclusive open of a table this process has open is refused.
    try {
        Table::open(dir / "wdata", OpenMode{false, false});
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_OPEN);
        EXPECT_EQ(e.osCode, 32);
    }
}

TEST_F(TableTest, NamesMatchWithoutRegardToCase) {
    for (const char* n : {"WDATA", "wdata", "WData.DBF", "wdata.dbf"}) {
        auto t = Table::open(dir / n, OpenMode{true, true});
        EXPECT_EQ(t->alias(), "WDATA");
        EXPECT_GE(t->fieldIndex("truck"), 0);
        t->addIndex(dir / "WDATA2.NTX");
    }
    try {
        Table::open(dir / "nosuch", OpenMode{true, false});
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.genCode, xbase::EG_OPEN);
        EXPECT_EQ(e.osCode, 2);
    }
}

TEST_F(TableTest, WiderNumericFieldsThanTheSchemaAreAccepted) {
    std::vector<FieldDecl> f = findSchema("WData")->fields;
    for (FieldDecl& s : f)
        if (s.name == "W1") s.len = 12;
    DbfFile::create(dir / "wide.dbf", f);
    auto t = Table::open(dir / "wide", OpenMode{false, false});
    ASSERT_TRUE(t->append());
    t->put("W1", Value::integer(123456789012LL));
    t->goTo(1);
    EXPECT_EQ(t->get("W1").intValue(), 123456789012LL);
    EXPECT_EQ(t->get("W1").width(), 12);
    EXPECT_EQ(t->createIndex(dir / "widew1", "W1"), 1);
    EXPECT_EQ(t->index(1).header().keySize, 12);
}

TEST_F(TableTest, RelationsPositionTheChild) {
    createTable(*findSchema("Company"), dir.path());
    auto co = Table::open(dir / "company", OpenMode{false, false});
    co->addIndex(dir / "company");
    for (const char* c : {"C1", "C2"}) {
        ASSERT_TRUE(co->append());
        co->put("CODE", Value::text(c));
        co->put("NAME", Value::text(std::string("NAME OF ") + c));
    }
    co->flush();
    auto t = openW();
    addWeighing(*t, "2", "A", "20220101", "10:00:00", 1);
    t->put("COMPANY", Value::text("C2"));
    addWeighing(*t, "2", "B", "20220101", "10:00:00", 1);
    t->put("COMPANY", Value::text("C9"));
    t->flush();
    t->setOrder(0);
    t->setRelation(co.get(), "company");
    t->goTop();
    EXPECT_EQ(trimmed(co->get("NAME")), "NAME OF C2");
    t->skip();
    EXPECT_TRUE(co->eof());
    t->skip();
    EXPECT_TRUE(co->eof());
}

TEST_F(TableTest, AnotherWorkAreaSeesAppendsAndIndexChanges) {
    auto a = openW(true);
    auto b = Table::open(dir / "wdata", OpenMode{true, false}, "B");
    b->addIndex(dir / "wdata2");
    EXPECT_EQ(b->recCount(), 0u);
    addWeighing(*a, "2", "A", "20220101", "10:00:00", 1);
    addWeighing(*a, "2", "B", "20220102", "10:00:00", 2);
    addWeighing(*a, "2", "C", "20220103", "10:00:00", 3);
    EXPECT_EQ(b->recCount(), 3u);
    EXPECT_EQ(walk(*b), (std::vector<std::uint32_t>{1, 2, 3}));
    // Record 1 moves to the end of the date order; the other area's cached pages go.
    a->goTo(1);
    ASSERT_TRUE(a->lockCurrent());
    a->put("DAYIN", Value::date(parseDtos("20220201")));
    a->commit();
    a->unlock();
    EXPECT_EQ(walk(*b), (std::vector<std::uint32_t>{2, 3, 1}));
    b->goTo(1);
    EXPECT_EQ(b->get("DAYIN").jdn(), parseDtos("20220201"));
    // Both areas change the same index in turn.
    b->goTo(2);
    ASSERT_TRUE(b->lockCurrent());
    b->put("DAYIN", Value::date(parseDtos("20211231")));
    b->unlock();
    a->setOrder(2);
    EXPECT_EQ(walk(*a), (std::vector<std::uint32_t>{2, 3, 1}));
    EXPECT_TRUE(checkIndex(*a, 2).ok);
}

// Other processes know a shared index by its header alone. After every change the header
// on disk must lead to the tree the pages now hold (root and free list), and a change made
// under a write lock taken afresh must show a version other than the one seen before it.
TEST_F(TableTest, TheSharedIndexHeaderOnDiskFollowsEveryChange) {
    auto t = openW(true);
    struct Disk {
        std::uint16_t version;
        std::uint32_t root, nextFree;
    };
    auto onDisk = [&] {
        std::ifstream f(dir / "wdata2.ntx", std::ios::binary);
        std::uint8_t h[12] = {};
        f.read(reinterpret_cast<char*>(h), sizeof h);
        return Disk{ntxRd16(h + 2), ntxRd32(h + 4), ntxRd32(h + 8)};
    };
    auto sameAsOpen = [&](const char* when, std::uint32_t recno) {
        Disk d = onDisk();
        const NtxHeader& h = t->index(2).header();
        EXPECT_EQ(d.root, h.root) << when << " " << recno;
        EXPECT_EQ(d.nextFree, h.nextFree) << when << " " << recno;
    };
    std::set<std::uint32_t> roots;
    char time[9];
    for (int i = 1; i <= 600; ++i) {
        std::snprintf(time, sizeof time, "10:%02d:%02d", i / 60 % 60, i % 60);
        addWeighing(*t, "2", "A", "20220101", time, i);
        sameAsOpen("append", t->recno());
        roots.insert(onDisk().root);
    }
    // Moving the earliest weighings to the end empties pages at the start of the order,
    // which go to the free list and come back from it.
    bool freed = false;
    for (std::uint32_t r = 1; r <= 300; ++r) {
        t->goTo(r);
        ASSERT_TRUE(t->lockCurrent());
        t->put("DAYIN", Value::date(parseDtos("20220301")));
        t->commit();
        t->unlock();
        sameAsOpen("change", r);
        freed = freed || onDisk().nextFree != 0;
    }
    EXPECT_GT(roots.size(), 2u);  // the root moved as the tree grew
    EXPECT_TRUE(freed);
    // Once the lock has been given back, the next change shows a new version.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::uint16_t before = onDisk().version;
        addWeighing(*t, "1", "B", "20220102", "11:00:00", i);
        EXPECT_NE(onDisk().version, before) << i;
    }
    t->setOrder(2);
    EXPECT_TRUE(checkIndex(*t, 2).ok);
}

// A station that writes without a pause still gives the index lock back every few
// milliseconds, so that other stations are not kept waiting until it stops. Each time it
// takes the lock afresh, its next change raises the version on disk once, which counts
// the times.
TEST_F(TableTest, AWriterThatNeverPausesGivesTheIndexLockBackInTurn) {
    auto t = openW(true);
    auto version = [&] {
        std::ifstream f(dir / "wdata2.ntx", std::ios::binary);
        std::uint8_t h[4] = {};
        f.read(reinterpret_cast<char*>(h), sizeof h);
        return ntxRd16(h + 2);
    };
    std::uint16_t before = version();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    unsigned n = 0;
    char time[9];
    while (std::chrono::steady_clock::now() < end) {
        std::snprintf(time, sizeof time, "%02u:%02u:%02u", n / 3600 % 24, n / 60 % 60, n % 60);
        addWeighing(*t, "2", "A", "20220101", time, static_cast<int>(++n));
    }
    unsigned holds = static_cast<std::uint16_t>(version() - before);
    // About one every five milliseconds; far fewer would mean the lock was kept.
    EXPECT_GE(holds, 15u) << n << " changes";
    EXPECT_LT(holds, n);
}

// An exclusive table reads its current record where it lies in the record cache; the
// table is larger than that cache, so blocks are replaced under the walk, and a record
// changed in between must keep its other fields and reach the file.
TEST_F(TableTest, ExclusiveReadsFollowTheWalkJumpsAndChanges) {
    const std::uint32_t n = 20000;
    {
        auto t = Table::open(dir / "WDATA", OpenMode{false, false});
        for (std::uint32_t i = 1; i <= n; ++i) {
            ASSERT_TRUE(t->append());
            t->put("W1", Value::integer(i * 3));
            t->put("TRUCK", Value::text("T" + std::to_string(i)));
        }
        t->close();
    }
    auto t = Table::open(dir / "WDATA", OpenMode{false, false});
    const int w1 = t->fieldIndex("W1"), truck = t->fieldIndex("TRUCK");
    Value v;
    std::uint32_t seen = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
        t->getInto(w1, v);
        ASSERT_EQ(v.intValue(), std::int64_t(t->recno()) * 3) << t->recno();
        ++seen;
    }
    EXPECT_EQ(seen, n);
    // Jumps far apart are read one record at a time, then the walk goes on from there.
    for (std::uint32_t r : {19999u, 3u, 12000u, 12001u, 7u, 20000u}) {
        t->goTo(r);
        EXPECT_EQ(t->get(w1).intValue(), std::int64_t(r) * 3);
        EXPECT_EQ(trimmed(t->get(truck)), "T" + std::to_string(r));
    }
    // Reads close together come from a block.
    for (t->goTo(4990); t->recno() < 5000; t->skip()) t->get(w1);
    ASSERT_EQ(t->recno(), 5000u);
    EXPECT_EQ(t->get(w1).intValue(), 15000);
    t->put(w1, Value::integer(1));
    for (int i = 0; i < 9000; ++i) t->skip();  // writes record 5000, walks over many blocks
    t->goTo(5000);
    EXPECT_EQ(t->get(w1).intValue(), 1);
    EXPECT_EQ(trimmed(t->get(truck)), "T5000");
    t->goTo(5001);
    EXPECT_EQ(t->get(w1).intValue(), 15003);
    t->close();
    auto again = Table::open(dir / "WDATA", OpenMode{true, true});
    again->goTo(5000);
    EXPECT_EQ(again->get("W1").intValue(), 1);
    EXPECT_EQ(trimmed(again->get("TRUCK")), "T5000");
}

// Long runs in record order are read through a mapping of the file: records appended,
// changed, packed away or zapped since it was made read as they are now, and a file cut
// shorter under the mapping is never read past its end.
TEST_F(TableTest, RecordOrderWalksSeeAppendsChangesAndPacks) {
    auto t = Table::open(dir / "WDATA", OpenMode{false, false});
    const int w1 = t->fieldIndex("W1");
    auto append = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i <= to; ++i) {
            ASSERT_TRUE(t->append());
            t->put(w1, Value::integer(i));
        }
        t->flush();
    };
    auto values = [&] {
        std::vector<std::int64_t> r;
        for (t->goTop(); !t->eof(); t->skip()) r.push_back(t->get(w1).intValue());
        return r;
    };
    auto upTo = [](std::int64_t n) {
        std::vector<std::int64_t> r;
        for (std::int64_t i = 1; i <= n; ++i) r.push_back(i);
        return r;
    };
    append(1, 3000);
    EXPECT_EQ(values(), upTo(3000));
    append(3001, 3500);  // past the end the file had when it was mapped
    EXPECT_EQ(values(), upTo(3500));
    // A change written while a walk is under way.
    for (t->goTop(); t->recno() < 2000; t->skip()) t->get(w1);
    t->put(w1, Value::integer(-7));
    t->flush();
    std::vector<std::int64_t> changed = upTo(3500);
    changed[1999] = -7;
    EXPECT_EQ(values(), changed);
    // Pack cuts the file shorter; the walk after it reads only what is there.
    for (std::uint32_t r = 1; r <= 3500; ++r)
        if (r > 100) {
            t->goTo(r);
            t->deleteRecord();
        }
    t->pack();
    EXPECT_EQ(values(), upTo(100));
    t->zap();
    EXPECT_TRUE(values().empty());
    append(1, 2500);
    EXPECT_EQ(values(), upTo(2500));
}

// The whole-number shortcut of field reads gives what the general decoding gives, for
// the texts other writers leave in a numeric field.
TEST_F(TableTest, FieldReadsIntoAValueMatchTheGeneralDecoding) {
    auto t = Table::open(dir / "WDATA", OpenMode{false, false});
    const int w2 = t->fieldIndex("W2");
    const FieldDef& f = t->fields().at(static_cast<std::size_t>(w2));
    Value v = Value::text("left over");  // a value reused from an earlier text
    for (const char* raw : {" 26689", "     0", "000042", "   -17", "  12.5", "      ", "12 34 ", " 1e3  ", "+   5 ",
                            "999999", "    7x"}) {
        SCOPED_TRACE(raw);
        ASSERT_TRUE(t->append());
        t->putRaw(w2, raw);
        t->getInto(w2, v);
        Value expected = decodeField(f, raw);
        EXPECT_EQ(v.type(), expected.type());
        EXPECT_EQ(v.isInteger(), expected.isInteger());
        EXPECT_EQ(v.num(), expected.num());
        EXPECT_EQ(v.width(), expected.width());
        EXPECT_EQ(v.decimals(), expected.decimals());
        EXPECT_TRUE(v.str().empty());
    }
    // Dates as stored, blank, and damaged: the same day number (0 for no date).
    const int dayin = t->fieldIndex("DAYIN");
    const FieldDef& d = t->fields().at(static_cast<std::size_t>(dayin));
    for (const char* raw : {"20220101", "        ", "19991231", "2022013x", "00000000"}) {
        SCOPED_TRACE(raw);
        ASSERT_TRUE(t->append());
        t->putRaw(dayin, raw);
        v = Value::text("left over");
        t->getInto(dayin, v);
        Value expected = decodeField(d, raw);
        EXPECT_TRUE(v.isDate());
        EXPECT_EQ(v.jdn(), expected.jdn());
        EXPECT_TRUE(v.str().empty());
    }
}
