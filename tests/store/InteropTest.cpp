// Tables written by us are read with the same values by an independent reader (Debian's
// python3-dbfread), and a table written by other software (python3-dbf, the fixture made
// by tests/fixtures/make_other_writer_dbf.py) is read by us.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"
#include "store/FieldCodec.h"
#include "store/Table.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

// Every record as dbfread sees it: one line, fields joined by '|', deleted ones marked.
std::string readWithDbfread(const std::string& path) {
    // The script loads the whole table decoded as code page 874. It prints the live and deleted
    // record counts, then each live record and each deleted one as Python reprs joined by '|', so
    // the whole result compares as one string.
    std::string script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp874', load=True)\n"
        "print(len(t.records), len(t.deleted))\n"
        "for r in t.records: print('|'.join(repr(v) for v in r.values()))\n"
        "for r in t.deleted: print('deleted', '|'.join(repr(v) for v in r.values()))\n";
    // The script is written beside the table as path plus ".py". Stderr is merged into the output,
    // so a Python traceback shows up in the failed comparison instead of an empty string.
    std::string file = path + ".py";
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    return testsupport::runCommand("/usr/bin/python3 " + file + " " + path + " 2>&1").output;
}

}  // namespace

TEST(Interop, DbfreadReadsWhatWeWrite) {
    TempDir dir;
    // One table is filled twice, first opened exclusive and then shared. Each pass adds one record
    // that stays and one that is deleted, so the expected output lists E1 before S1 and E2 before
    // S2.
    DbfFile::create(dir / "mix.dbf", {{"CODE", 'C', 10},
                                      {"NAME", 'C', 30},
                                      {"QTY", 'N', 10, 3},
                                      {"COUNT", 'N', 6},
                                      {"DAY", 'D', 8},
                                      {"PAID", 'L', 1}});
    for (bool shared : {false, true}) {
        auto t = Table::open(dir / "mix", OpenMode{shared, false});
        ASSERT_TRUE(t->append());
        t->put("CODE", Value::text(shared ? "S1" : "E1"));
        t->put("NAME", Value::text("\xBA\xC3\xD4\xC9\xD1\xB7 ONE"));  // Thai in code page 874
        t->put("QTY", Value::number(-0.5, 3));
        t->put("COUNT", Value::integer(42));
        t->put("DAY", Value::date(jdnFromYmd(2024, 1, 31)));
        t->put("PAID", Value::logical(true));
        // The second record leaves NAME, COUNT and DAY unset. dbfread reports them as '', None and
        // None, which pins how blank character, numeric and date fields are written.
        ASSERT_TRUE(t->append());
        t->put("CODE", Value::text(shared ? "S2" : "E2"));
        t->put("QTY", Value::number(123456.125, 3));
        t->put("PAID", Value::logical(false));
        t->deleteRecord();
        t->commit();
        t->close();
    }
    EXPECT_EQ(readWithDbfread(dir / "mix.dbf"),
              "2 2\n"
              "'E1'|'\u0e1a\u0e23\u0e34\u0e29\u0e31\u0e17 ONE'|-0.5|42|datetime.date(2024, 1, 31)|True\n"
              "'S1'|'\u0e1a\u0e23\u0e34\u0e29\u0e31\u0e17 ONE'|-0.5|42|datetime.date(2024, 1, 31)|True\n"
              "deleted 'E2'|''|123456.125|None|None|False\n"
              "deleted 'S2'|''|123456.125|None|None|False\n");
}

TEST(Interop, WeReadATableWrittenByOtherSoftware) {
    TempDir dir;
    std::filesystem::copy_file(std::string(TS_SOURCE_DIR) + "/tests/fixtures/other_writer.dbf", dir / "other.dbf");
    auto t = Table::open(dir / "other", OpenMode{true, true});
    ASSERT_EQ(t->recCount(), 4u);
    ASSERT_EQ(t->fields().size(), 6u);
    EXPECT_EQ(t->dbf().headerLen(), 225);  // no 0x00 after the field terminator
    struct Row {
        const char* code;
        const char* name;
        double qty;
        std::int64_t count;
        std::int32_t day;
        bool paid, deleted;
    } rows[] = {
        {"C001", "FIRST COMPANY", 12.5, 42, jdnFromYmd(2024, 1, 31), true, false},
        {"C002", "\xBA\xC3\xD4\xC9\xD1\xB7", -0.25, -7, 0, false, false},
        {"C003", "", 0, 0, jdnFromYmd(1999, 12, 31), false, false},  // '?' reads as false
        {"C004", "DELETED ONE", 123456.125, 999999, jdnFromYmd(2000, 2, 29), true, true},
    };
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        // Records are numbered from 1, so row i of the fixture is record i + 1.
        t->goTo(i + 1);
        // Character fields come back padded with blanks to their declared width, so trailing
        // blanks are cut before comparing with the fixture's text.
        auto trimmed = [](std::string s) {
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        };
        EXPECT_EQ(trimmed(t->get("CODE").str()), r.code);
        EXPECT_EQ(trimmed(t->get("NAME").str()), r.name);
        EXPECT_DOUBLE_EQ(t->get("QTY").num(), r.qty);
        EXPECT_EQ(t->get("COUNT").intValue(), r.count);
        // A blank date in the fixture reads as day number 0, which is why the C002 row expects 0.
        EXPECT_EQ(t->get("DAY").jdn(), r.day);
        EXPECT_EQ(t->get("PAID").logical(), r.paid);
        // The deleted flag is read for each record, and C004 is the only row expected to be
        // deleted.
        EXPECT_EQ(t->deleted(), r.deleted);
    }
}
