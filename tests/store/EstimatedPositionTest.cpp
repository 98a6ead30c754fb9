// The estimated place of a record in its index order: close to rank / count on a built
// index, never out of order, and the jump to a place lands where the estimate says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "store/EstimatedPosition.h"
#include "store/Table.h"

using testsupport::TempDir;

using namespace store;
using xbase::Value;

namespace {

std::string codeOf(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", i);
    return b;
}

// A table of `n` codes K000000.. appended in a shuffled order, indexed on CODE either by
// a bulk build or by inserting each key as it is appended (uneven pages).
std::unique_ptr<Table> makeTable(const TempDir& dir, int n, bool bulk, bool shared = false) {
    DbfFile::create(dir / "codes.dbf", {{"CODE", 'C', 10}, {"NAME", 'C', 20}});
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    auto t = Table::open(dir / "codes", OpenMode{false, false});
    if (!bulk) t->createIndex(dir / "codes", "CODE");
    for (int i : order) {
        EXPECT_TRUE(t->append());
        t->put("CODE", Value::text(codeOf(i)));
    }
    t->flush();
    if (bulk) t->createIndex(dir / "codes", "CODE");
    if (shared) {
        t->close();
        t = Table::open(dir / "codes", OpenMode{true, false});
        t->addIndex(dir / "codes");
    }
    return t;
}

int rankOf(Table& t) {
    std::string code = t.get("CODE").str();
    return std::stoi(code.substr(1, 6));
}

}  // namespace

TEST(IndexPosition, EstimatesFollowTheRankAndNeverGoBackwards) {
    struct Case {
        bool bulk;
        bool shared;
        double tolerance;  // of rank / count
    };
    const Case cases[] = {{true, false, 0.01}, {false, false, 0.05}, {true, true, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bulk " << c.bulk << " shared " << c.shared);
        TempDir dir;
        const int n = 30000;
        auto t = makeTable(dir, n, c.bulk, c.shared);
        double previous = -1.0;
        int visited = 0;
        for (t->goTop(); !t->eof(); t->skip(37)) {
            double p = keyPosition(*t);
            EXPECT_GT(p, previous) << t->get("CODE").str();
            EXPECT_NEAR(p, static_cast<double>(rankOf(*t)) / n, c.tolerance) << t->get("CODE").str();
            previous = p;
            ++visited;
        }
        EXPECT_GT(visited, n / 37 - 2);
        t->goBottom();
        EXPECT_GT(keyPosition(*t), 1.0 - c.tolerance);
        t->goTo(n + 1);
        EXPECT_EQ(keyPosition(*t), 1.0);  // end of file

        // The jump lands where the estimate says, and the estimate agrees with it.
        for (double f : {0.0, 0.001, 0.25, 0.5, 0.75, 0.999, 1.0}) {
            ASSERT_TRUE(goToKeyPosition(*t, f));
            EXPECT_NEAR(static_cast<double>(rankOf(*t)) / n, f, c.tolerance + 0.01) << f;
            EXPECT_NEAR(keyPosition(*t), f, 0.01 + c.tolerance) << f;
        }
        ASSERT_TRUE(goToKeyPosition(*t, 0.0));
        EXPECT_LT(rankOf(*t), n / 100);
        ASSERT_TRUE(goToKeyPosition(*t, 1.0));
        EXPECT_GT(rankOf(*t), n - n / 100);
        // Out-of-range fractions are clamped, not trusted.
        ASSERT_TRUE(goToKeyPosition(*t, -3.0));
        EXPECT_LT(rankOf(*t), n / 100);
        ASSERT_TRUE(goToKeyPosition(*t, std::nan("")));
        EXPECT_LT(rankOf(*t), n / 100);
        ASSERT_TRUE(goToKeyPosition(*t, 7.0));
        EXPECT_GT(rankOf(*t), n - n / 100);
        // Skipping goes on from where the jump landed.
        ASSERT_TRUE(goToKeyPosition(*t, 0.5));
        int r = rankOf(*t);
        t->skip(1);
        EXPECT_EQ(rankOf(*t), r + 1);
        t->skip(-2);
        EXPECT_EQ(rankOf(*t), r - 1);
    }
}

TEST(IndexPosition, PrefixesBracketTheirKeys) {
    TempDir dir;
    auto t = makeTable(dir, 5000, false);
    // K002xxx: ranks 2000..2999.
    double first = prefixPosition(*t, "K002", false), last = prefixPosition(*t, "K002", true);
    ASSERT_GT(first, 0.0);
    EXPECT_LT(first, last);
    EXPECT_NEAR(first, 0.4, 0.06);
    EXPECT_NEAR(last, 0.6, 0.06);
    ASSERT_TRUE(t->seek(Value::text("K002500")));
    double mid = keyPosition(*t);
    EXPECT_GT(mid, first);
    EXPECT_LT(mid, last);
    EXPECT_EQ(t->get("CODE").str().substr(0, 7), "K002500");  // not moved by the estimates

    EXPECT_EQ(prefixPosition(*t, "Z", false), -1.0);
    EXPECT_EQ(prefixPosition(*t, "K0099", true), -1.0);
    t->goTop();
    EXPECT_DOUBLE_EQ(prefixPosition(*t, "", false), keyPosition(*t));
    t->goBottom();
    EXPECT_DOUBLE_EQ(prefixPosition(*t, "", true), keyPosition(*t));
}

TEST(IndexPosition, EmptyTablesAndRecordOrder) {
    TempDir dir;
    auto t = makeTable(dir, 0, true);
    EXPECT_FALSE(goToKeyPosition(*t, 0.5));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(keyPosition(*t), 1.0);
    EXPECT_EQ(prefixPosition(*t, "", false), -1.0);

    TempDir dir2;
    auto u = makeTable(dir2, 200, true);
    u->setOrder(0);
    ASSERT_TRUE(goToKeyPosition(*u, 0.5));
    EXPECT_EQ(u->recno(), 100u);
    EXPECT_DOUBLE_EQ(keyPosition(*u), 0.5);
    ASSERT_TRUE(goToKeyPosition(*u, 0.0));
    EXPECT_EQ(u->recno(), 1u);
    // A table with no records in record order.
    t->setOrder(0);
    EXPECT_FALSE(goToKeyPosition(*t, 0.3));
    EXPECT_TRUE(t->eof());
}
