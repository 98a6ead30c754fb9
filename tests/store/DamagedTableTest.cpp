// Damaged or truncated table files give a clear error naming the file, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "TempDir.h"
#include "store/Table.h"
#include "xbase/Error.h"

using testsupport::TempDir;

using namespace store;

TEST(DamagedTable, EachDamageIsAClearError) {
    TempDir dir;
    DbfFile::create(dir / "good.dbf", {{"CODE", 'C', 10}, {"QTY", 'N', 8, 2}, {"DAY", 'D', 8}});
    {
        auto t = Table::open(dir / "good", OpenMode{false, false});
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(t->append());
            t->put("CODE", xbase::Value::text("X"));
        }
    }
    std::vector<std::uint8_t> good;
    {
        FILE* f = std::fopen((dir / "good.dbf").c_str(), "rb");
        int c;
        while ((c = std::fgetc(f)) != EOF) good.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    struct Damage {
        const char* what;
        const char* message;  // part of the error text
        std::function<void(std::vector<std::uint8_t>&)> apply;
    } damages[] = {
        {"empty file", "shorter than a table header", [](auto& b) { b.clear(); }},
        {"cut inside the header", "shorter than its header", [](auto& b) { b.resize(60); }},
        {"unknown version", "version byte 0x8B", [](auto& b) { b[0] = 0x8B; }},
        {"header length too small", "header length too small",
         [](auto& b) {
             b[8] = 40;
             b[9] = 0;
         }},
        {"header length past the file", "shorter than its header",
         [](auto& b) {
             b[8] = 0xFF;
             b[9] = 0x7F;
         }},
        {"no fields", "without fields", [](auto& b) { b[32] = 0x0D; }},
        {"unnamed field", "without a name", [](auto& b) { b[32] = 0; }},
        {"unknown field type", "unsupported field type", [](auto& b) { b[32 + 11] = 'Q'; }},
        {"numeric decimals past the width", "bad numeric field", [](auto& b) { b[64 + 17] = 9; }},
        {"field of length 0", "of length 0",
         [](auto& b) {
             b[32 + 16] = 0;
             b[32 + 17] = 0;
         }},
        {"no room for the field terminator", "run past the header length", [](auto& b) { b[8] = 128; }},
        // Records would be read, and written, 32 bytes from where they lie.
        {"header length beyond the field descriptors", "header length 162 does not match its 3 field descriptors",
         [](auto& b) { b[8] = 162; }},
        // A copy cut short: the next append would go where a record belongs.
        {"header count beyond the records in the file", "counts 4 records but the file holds 3",
         [](auto& b) { b[4] = 4; }},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> b = good;
        d.apply(b);
        FILE* f = std::fopen((dir / "bad.dbf").c_str(), "wb");
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        try {
            auto t = Table::open(dir / "bad", OpenMode{true, false});
            ADD_FAILURE() << d.what << ": opened";
        } catch (const xbase::Error& e) {
            std::string m = e.what();
            EXPECT_EQ(e.genCode, xbase::EG_CORRUPTION) << d.what << ": " << m;
            EXPECT_NE(m.find(d.message), std::string::npos) << d.what << ": " << m;
            EXPECT_NE(m.find("bad.dbf"), std::string::npos) << d.what << ": " << m;
        }
    }
    // A record cut short at the end (a crash in the middle of an append, before the
    // header counts it) is not a record.
    std::vector<std::uint8_t> b = good;
    b.resize(b.size() - 1 - 10);
    b[4] = 2;
    FILE* f = std::fopen((dir / "cut.dbf").c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    auto t = Table::open(dir / "cut", OpenMode{true, false});
    EXPECT_EQ(t->recCount(), 2u);
}
