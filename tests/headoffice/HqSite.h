#pragma once
// What the head office tests compare: a site's tables read through the store (every
// record decoded by the runtime's own reading) against the rows the head office holds for
// that site, read back by SQL; and small writers of records, as another program would
// make them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headoffice/Pq.h"
#include "xbase/Value.h"

namespace hqtest {

// Per shipped table, its records as comparable texts (identity and the values a head
// office is asked for), the live ones and the ones marked deleted; and the sums of the
// live weighings.
struct Snapshot {
    std::map<std::string, std::multiset<std::string>> live, deleted;
    std::int64_t weighings = 0, w1 = 0, w2 = 0, price = 0, adjM = 0;  // PRICE, ADJ_M in ten-thousandths
};

Snapshot siteSnapshot(const std::string& folder);
Snapshot hoSnapshot(headoffice::PqConnection& db, const std::string& site);

// The head office is exact for the site: the live records alike (and so their counts and
// sums), every record marked deleted at the site marked deleted there too, and no more
// deleted rows there than `packedAway` (records a pack or restore removed from the site)
// besides them (-1: any number).
::testing::AssertionResult sameAsSite(const Snapshot& site, const Snapshot& ho, int packedAway = -1);

using Fields = std::vector<std::pair<std::string, xbase::Value>>;

// Appends a record to a site table (shared, its index files kept up) and returns its number.
std::uint32_t appendRecord(const std::string& folder, const std::string& table, const Fields& fields,
                           bool deleted = false);
// Changes fields of record `recno`; `deletion` 1 marks it deleted, -1 recalls it, 0 leaves it.
void changeRecord(const std::string& folder, const std::string& table, std::uint32_t recno, const Fields& fields,
                  int deletion = 0);
// Packs the table (alone, as FILE INDEX does) with its indexes rebuilt.
void packTable(const std::string& folder, const std::string& table);

// A weighing numbered n on day (y, m, d): ticket, time, truck and weights follow from n.
Fields weighing(int n, int y = 2024, int m = 3, int d = 5);

}  // namespace hqtest
