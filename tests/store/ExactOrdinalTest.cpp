// The place of a record in an index order, counted towards the nearer end.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "store/ExactOrdinal.h"
#include "store/Schemas.h"
#include "store/Table.h"

using testsupport::TempDir;

namespace {

TEST(IndexOrdinal, EveryRecordHasItsPlaceInTheOrder) {
    TempDir dir;
    store::createTable(*store::findSchema("Company"), dir.path());
    auto t = store::Table::open(dir.path() + "/Company", store::OpenMode{true, false});
    t->addIndex(dir.path() + "/Company");
    // Codes appended out of order, some equal, some marked deleted: all keep their place.
    const int n = 301;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(t->append());
        char code[11];
        std::snprintf(code, sizeof code, "C%04d", (i * 7919) % 250);
        t->put("CODE", xbase::Value::text(code));
        if (i % 10 == 0) t->deleteRecord();
        t->unlock();
    }
    t->setOrder(1);
    std::uint64_t expected = 0;
    for (t->goTop(); !t->eof(); t->skip(1)) {
        ++expected;
        std::uint32_t r = t->recno();
        EXPECT_EQ(store::ordinalInOrder(*t, 1), expected) << "record " << r;
        EXPECT_EQ(t->recno(), r) << "the table stays where it was";
    }
    EXPECT_EQ(expected, static_cast<std::uint64_t>(n));
    EXPECT_EQ(store::ordinalInOrder(*t, 1), 0u) << "end of file has no place";
    t->goTop();
    EXPECT_EQ(store::ordinalInOrder(*t, 2), 0u) << "no such order";
}

}  // namespace
