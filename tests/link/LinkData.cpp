/*
 * Writes rows into a site's tables and reads them back as the link's record lines, so tests can
 * compare two sites. withTable opens a record type's table with every index its schema lists and
 * sets the index order the link uses; every other reader and writer here goes through it.
 * weighing, auditRow and codeRow build field lists whose values follow only from their arguments,
 * so the same call gives the same row on either site. addRow writes one such list. linesOf turns a
 * table back into lines with datalink::buildRecordLine and keys each line by recordKey.
 */
#include "LinkData.h"

#include <cstdio>

#include "link/RecordLine.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace linktest {

using xbase::Value;

std::int32_t day(int y, int m, int d) { return xbase::dateFromYmd(y, m, d); }

void withTable(core::Context& cx, int type, const std::function<void(store::Table&)>& fn) {
    // The layout names the schema and the index file the link sends and merges by; the schema
    // names the context setting that holds the table's folder.
    const datalink::RecordLayout& l = datalink::layoutOf(type);
    const std::string folder = cx.text(l.table->folder);
    const store::TableSchema* schema = l.table;
    auto t = store::Table::open(folder + schema->name, store::OpenMode{true, false});
    int order = 1;
    // Every index in the schema is attached, so appends keep all of them current. The order is the
    // 1-based position of the layout's index file, matched without regard to case; if no file
    // matches, the order stays 1.
    for (std::size_t i = 0; i < schema->indexes.size(); ++i) {
        t->addIndex(folder + schema->indexes[i].file);
        if (xbase::equalsNoCase(schema->indexes[i].file, l.indexFile)) order = static_cast<int>(i) + 1;
    }
    t->setOrder(order);  // the order the link sends and merges in
    fn(*t);
    t->close();
}

void addRow(store::Table& t, const Row& row, bool deleted) {
    t.append();
    // Fields are written by name in the Row's order; fields the Row leaves out are not written.
    for (const auto& [name, value] : row) t.put(name, value);
    // The record is marked deleted only after its fields are written, so a deleted row still
    // carries a full key for the link to match.
    if (deleted) t.deleteRecord();
    t.unlock();
}

Row weighing(std::int32_t jdn, int n) {
    char ticket[16], time[16], truck[24];
    // The ticket is n padded to ten digits, e.g. n = 7 gives "0000000007". Different n always give
    // different tickets, so keys stay distinct within a day.
    std::snprintf(ticket, sizeof ticket, "%010d", n);
    // For n = 7 the time is 6 + 49 % 14 = 13 hours, 91 % 60 = 31 minutes and 203 % 60 = 23
    // seconds, so "13:31:23". The hour always falls between 6 and 19.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 6 + (n * 7) % 14, (n * 13) % 60, (n * 29) % 60);
    // For n = 7 the truck is 70 + 7 = 77, then 55433 % 10000 = 5433, so "77-5433".
    std::snprintf(truck, sizeof truck, "%02d-%04d", 70 + n % 30, (n * 7919) % 10000);
    // A weighing with n % 10 == 3 (for example 3, 13 or 23) gets STAT "1". It also has no second
    // ticket, date, time or weight, and its second adjusted weight and ADJ_M are 0.
    const bool out = n % 10 != 3;  // every tenth still in process
    // Both weights fall between 5000 and 55000, and the price between 0.5 and 9.9999. For n = 7
    // the price is (5000 + 5677) / 10000 = 1.0677.
    const double w1 = 5000 + (n * 4703) % 50001, w2 = 5000 + (n * 2939) % 50001;
    const double price = (5000 + (n * 811) % 95000) / 10000.0;
    return {{"STAT", Value::text(out ? "2" : "1")},
            {"TRUCK", Value::text(truck)},
            {"CARTYPE", Value::text(n % 2 ? "10W" : "TRAILER")},
            {"COMPANY", Value::text("C" + std::to_string(n % 300))},
            {"PRODUCT", Value::text("P" + std::to_string(n % 50))},
            {"SUBCON", Value::text(n % 4 ? "" : "S01")},
            {"REMARK1", Value::text(n % 20 ? "" : "WET LOAD")},
            // Thai bytes (code page 874) go through as they are.
            {"REMARK2", Value::text(n % 7 ? "" : "\xCB\xC1\xD2\xC2\xE0\xCB\xB5\xD8")},
            {"REMARK3", Value::text("")},
            {"FACTOR", Value::text("1")},
            {"VATCASE", Value::text(std::to_string(1 + n % 3))},
            {"PRICE", Value::number(price, 12, 4)},
            {"RATE", Value::number((n % 10000) / 1000.0, 10, 3)},
            {"VAT_R", Value::number(7, 10, 2)},
            {"TICKET1", Value::text(ticket)},
            {"DAYIN", Value::date(jdn)},
            {"TMIN", Value::text(time)},
            {"W1", Value::number(w1, 6, 0)},
            {"TICKET2", Value::text(out ? ticket : "")},
            {"DAYOUT", Value::date(out ? jdn : 0)},
            {"TMOUT", Value::text(out ? "23:59:00" : "")},
            {"W2", Value::number(out ? w2 : 0, 6, 0)},
            {"ADJ_W1", Value::number(w1, 12, 4)},
            {"ADJ_W2", Value::number(out ? w2 : 0, 12, 4)},
            {"ADJ_M", Value::number(out ? (w1 > w2 ? w1 - w2 : w2 - w1) * price / 100 : 0, 12, 4)},
            {"STAFF", Value::text("ST" + std::to_string(n % 10))},
            {"PROCESS", Value::text(out ? "Y" : "N")},
            {"PRINT1", Value::number(n % 3, 2, 0)},
            {"PRINT2", Value::number(out ? n % 2 : 0, 2, 0)},
            {"SCALEIN", Value::number(1 + n % 2, 1, 0)},
            {"SCALEOUT", Value::number(out ? 1 : 0, 1, 0)},
            {"LINK", Value::text("")}};
}

// Staff is always ADMIN, and the old and new texts come from `what`. Two rows of one moment and
// one ticket therefore differ only through `what`.
Row auditRow(std::int32_t jdn, const std::string& time, const std::string& ticket, const std::string& what) {
    return {{"DATE", Value::date(jdn)},
            {"TIME", Value::text(time)},
            {"TICKET", Value::text(ticket)},
            {"STAFF", Value::text("ADMIN")},
            {"DESCRIP", Value::text(what)},
            {"OLDDATA", Value::text("OLD " + what)},
            {"NEWDATA", Value::text("NEW " + what)}};
}

// Each case fills the columns of its own code table. `variant` goes into the names, remarks and
// some numbers, so two rows of one code with different variants make different lines. Any type
// outside 3 to 8 gets only CODE and NAME.
Row codeRow(int type, const std::string& code, int variant) {
    const std::string v = std::to_string(variant);
    auto text = [](const char* s) { return Value::text(s); };
    switch (type) {
        case 3:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("COMPANY " + code + " " + v)},
                    {"ADDR1", text("1 MAIN ROAD")},
                    {"ADDR2", text("")},
                    {"PLACE1", text("\xA1\xC3\xD8\xA7\xE0\xB7\xBE")},
                    {"PLACE2", text("10200")},
                    {"REMARKS", Value::text("R" + v)}};
        case 4:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("PRODUCT " + code + " " + v)},
                    {"RATE", Value::number(1.5 + variant, 10, 3)},
                    {"PRICE_K", Value::number(0.125, 10, 3)},
                    {"PRICE_T", Value::number(125, 10, 3)},
                    {"PRICE_Q", Value::number(-3.25, 10, 3)},
                    {"PRICE_C", Value::number(0, 10, 3)},
                    {"REMARKS", Value::text("R" + v)}};
        case 5:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("TYPE " + code + " " + v)},
                    {"QIN", Value::number(1234567890, 10, 0)},
                    {"QOUT", Value::number(17 + variant, 10, 0)},
                    {"FACTOR", text("2")},
                    {"LDATE", Value::date(variant ? 0 : day(2022, 3, 1))},
                    {"REMARKS", Value::text("R" + v)}};
        case 6:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("OWNER " + v)},
                    {"DRIVER", text("DRIVER ONE")},
                    {"WEIGHT", Value::number(12340 + variant, 10, 0)},
                    {"LDATE", Value::date(day(2021, 12, 31))},
                    {"REMARKS", Value::text("R" + v)}};
        case 7:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("GROUP " + code + " " + v)},
                    {"DESCRIP", text("CONTRACTOR")},
                    {"REMARKS", Value::text("R" + v)}};
        case 8:
            return {{"CODE", Value::text(code)},
                    {"NAME", Value::text("USER " + code + " " + v)},
                    {"TRUSTEE", text("\x02\x02\x02 \x02")},
                    {"PASS_W", text("ABCDEF")},
                    {"REMARKS", Value::text("R" + v)}};
        default: return {{"CODE", Value::text(code)}, {"NAME", Value::text("REPORT " + code + " " + v)}};
    }
}

// Audit records have no key of their own, so the whole line is appended. Two audit records of the
// same moment then stay apart, while equal lines still share one key.
std::string recordKey(const datalink::RecordLayout& layout, const std::string& line) {
    std::string key = datalink::mergeKey(layout, line);
    if (layout.type == datalink::kAuditTrail) key += line;
    return key;
}

std::map<std::string, std::string> linesOf(core::Context& cx, int type, std::int32_t first, std::int32_t last,
                                           bool withDeleted) {
    std::map<std::string, std::string> out;
    const datalink::RecordLayout& l = datalink::layoutOf(type);
    withTable(cx, type, [&](store::Table& t) {
        // Only weighings (DAYIN) and audit records (DATE) are filtered by date. -1 means every
        // record of other types is kept.
        const int dateField = type == 1 ? t.fieldIndex("DAYIN") : type == 2 ? t.fieldIndex("DATE") : -1;
        for (t.goTop(); !t.eof(); t.skip(1)) {
            if (dateField >= 0) {
                std::int32_t d = t.get(dateField).jdn();
                if (d < first || d > last) continue;
            }
            // The date test comes first, so a deleted record outside the range is dropped either
            // way.
            if (t.deleted() && !withDeleted) continue;
            std::string line = datalink::buildRecordLine(l, t);
            // Records whose keys are equal collapse into one entry; the one read last in index
            // order wins.
            out[recordKey(l, line)] = line;
        }
    });
    return out;
}

int recordCount(core::Context& cx, int type) {
    int n = 0;
    // recCount counts deleted records as well, unlike linesOf by default.
    withTable(cx, type, [&](store::Table& t) { n = static_cast<int>(t.recCount()); });
    return n;
}

}  // namespace linktest
