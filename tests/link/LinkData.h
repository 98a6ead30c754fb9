#pragma once
// Records for the site link's tests: writing rows into a site's tables, and reading a
// table back as its record lines keyed by merge key, so two sites' tables compare line
// for line, every column included.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Context.h"
#include "link/RecordLayout.h"
#include "xbase/Value.h"

namespace linktest {

using Row = std::vector<std::pair<std::string, xbase::Value>>;

// Opens the table of a record type (shared, every index of it) from the site's folders,
// runs `fn` on it and closes it.
void withTable(core::Context& cx, int type, const std::function<void(store::Table&)>& fn);

// Appends a record with these fields; `deleted` marks it deleted.
void addRow(store::Table& t, const Row& row, bool deleted = false);

// A weighing of day `jdn`, numbered `n` (ticket, time and values follow from it).
Row weighing(std::int32_t jdn, int n);
// An audit record of day `jdn` at `time`.
Row auditRow(std::int32_t jdn, const std::string& time, const std::string& ticket, const std::string& what);
// A record of code table `type` (3..9) with code `code`; `variant` changes its values.
Row codeRow(int type, const std::string& code, int variant = 0);

// The key a test tells two records apart by: the merge key; for audit records, which
// are not keyed, the whole line.
std::string recordKey(const datalink::RecordLayout& layout, const std::string& line);

// The table's records as record lines by recordKey, in index order. For weighings and
// audit records only those of the date range; records marked deleted only when asked.
std::map<std::string, std::string> linesOf(core::Context& cx, int type, std::int32_t first = 0,
                                           std::int32_t last = 0x7fffffff, bool withDeleted = false);
// How many records the table holds, deleted ones included.
int recordCount(core::Context& cx, int type);

// Day numbers.
std::int32_t day(int y, int m, int d);

}  // namespace linktest
