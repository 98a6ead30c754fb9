/*
 * Fills the columnar report's RepData table from WData and then sorts and relates it.
 * fillReportData walks WData in record order, switching its order to 0 for the walk and restoring
 * it afterwards, and keeps the transactions that the selection's filter accepts. For each kept
 * transaction it appends one RepData row: the stored fields copied raw by index pairs, five names
 * looked up through per-run caches of the code tables, and seven computed figures written with a
 * fallback to fewer decimals. openReportData must have opened RepData before the fill, and
 * indexReportData orders and relates the filled table.
 */
#include "reports/ReportData.h"

#include <unordered_map>
#include <vector>

#include "core/WorkTables.h"
#include "reports/RecordValues.h"
#include "reports/WorkTables.h"
#include "store/Schemas.h"
#include "xbase/Error.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

// Progress is offered at visited counts 4096, 8192 and so on, plus once after the walk.
constexpr std::uint64_t kProgressEvery = 4096;

std::string user(core::Context& cx) { return std::string(xbase::trimBlanks(cx.text("CUSER"))); }

// The NAME of a code in a code table, looked up once per code and run.
class Names {
public:
    // When the alias has no open table, t_ is null and every code gets an empty name.
    Names(core::Context& cx, const char* alias) : t_(cx.areas().table(cx.areas().areaOf(alias))) {}
    // Caches misses too: a code that is not found is stored with an empty name, so it is sought
    // only once. The returned reference stays valid across later inserts, because unordered_map
    // keeps element addresses when it rehashes.
    const std::string& of(std::string_view code) {
        auto it = names_.find(std::string(code));
        if (it != names_.end()) return it->second;
        std::string name;
        if (t_ && t_->seek(Value::text(code)) && !t_->eof()) name = t_->get("NAME").textOrEmpty();
        return names_.emplace(std::string(code), std::move(name)).first->second;
    }

private:
    store::Table* t_;
    std::unordered_map<std::string, std::string> names_;
};

// A computed figure into its field. One too wide for the field's decimals keeps as many
// decimals as fit (the number itself stays right); one too wide even without decimals is
// the runtime's data width error.
void putFigure(store::Table& t, int field, const Value& v) {
    try {
        t.put(field, v);
    } catch (const xbase::Error& e) {
        if (e.genCode != xbase::EG_DATAWIDTH) throw;
        const store::FieldDef& f = t.fields()[static_cast<size_t>(field)];
        // Example: a field with len 8 and dec 3 given 12345.678 needs 9 characters, so put throws;
        // dec 2 gives "12345.68", which fits, and that text is stored.
        for (int dec = f.dec - 1; dec >= 0; --dec) {
            std::string text = xbase::formatNumber(v, f.len, dec);
            if (text.find('*') == std::string::npos) {
                t.putRaw(field, text);
                return;
            }
        }
        // Even with no decimals the number overflows, so the original data width error goes on.
        throw;
    }
}

struct Copy {
    int from, to;
};

}  // namespace

bool openReportData(core::Context& cx) { return core::openWorkTable(cx, store::workTableSchema('D', user(cx)), 10); }

FillResult fillReportData(core::Context& cx, const Selection& selection,
                          const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
    store::WorkAreas& areas = cx.areas();
    store::Table& w = *areas.table(areas.areaOf("WData"));
    store::Table& d = *areas.table(areas.areaOf("RepData"));
    xbase::Runtime& rt = cx.rt();

    // The fields copied as they are stored (both tables lay them out alike).
    std::vector<Copy> copies;
    // Raw copying relies on each pair of fields having the same width and type in WData and
    // RepData.
    for (const char* name :
         {"TRUCK",   "CARTYPE", "COMPANY", "PRODUCT", "SUBCON",  "REMARK1", "REMARK2", "REMARK3", "FACTOR",
          "VATCASE", "PRICE",   "RATE",    "VAT_R",   "TICKET1", "DAYIN",   "TMIN",    "W1",      "TICKET2",
          "DAYOUT",  "TMOUT",   "W2",      "ADJ_W1",  "ADJ_W2",  "ADJ_M",   "STAFF"})
        copies.push_back({w.fieldIndex(name), d.fieldIndex(name)});
    const int carname = d.fieldIndex("CARNAME"), comname = d.fieldIndex("COMNAME"), proname = d.fieldIndex("PRONAME"),
              subname = d.fieldIndex("SUBNAME"), stfname = d.fieldIndex("STFNAME");
    const int net = d.fieldIndex("NET"), qty = d.fieldIndex("QTY"), unit = d.fieldIndex("UNIT"),
              amount = d.fieldIndex("AMOUNT"), total = d.fieldIndex("TOTAL"), amvat = d.fieldIndex("AMVAT"),
              gtotal = d.fieldIndex("GTOTAL");
    const int wCartype = w.fieldIndex("CARTYPE"), wCompany = w.fieldIndex("COMPANY"),
              wProduct = w.fieldIndex("PRODUCT"), wSubcon = w.fieldIndex("SUBCON"), wStaff = w.fieldIndex("STAFF");
    Names types(cx, "Cartype"), companies(cx, "Company"), products(cx, "Product"), groups(cx, "Subcon"),
        users(cx, "Userlist");

    const TransactionFilter filter(selection, w);
    const RecordValues values(w, reportDecimals(cx));
    FillResult r;
    const int order = w.order();
    w.setOrder(0);
    // total0 is read before the walk; taking the max with visited keeps the total handed to
    // progress from ever falling below visited.
    const std::uint64_t total0 = w.recCount();
    for (w.goTop(); !w.eof(); w.skip()) {
        ++r.visited;
        // The stop check comes before the filter, so a stopped run leaves out the record at that
        // count.
        if (r.visited % kProgressEvery == 0 && progress && !progress(r.visited, std::max(total0, r.visited))) {
            r.completed = false;
            break;
        }
        if (!filter.selected(w)) continue;
        weighing::Figures f = values.compute(rt, w);
        d.append();
        for (const Copy& c : copies) d.putRaw(c.to, w.raw(c.from));
        d.putText(carname, types.of(w.raw(wCartype)));
        d.putText(comname, companies.of(w.raw(wCompany)));
        d.putText(proname, products.of(w.raw(wProduct)));
        d.putText(subname, groups.of(w.raw(wSubcon)));
        d.putText(stfname, users.of(w.raw(wStaff)));
        putFigure(d, net, f.net);
        putFigure(d, qty, f.qty);
        putFigure(d, unit, f.unit);
        putFigure(d, amount, f.amount);
        putFigure(d, total, f.total);
        putFigure(d, amvat, f.amvat);
        putFigure(d, gtotal, f.gtotal);
        ++r.selected;
    }
    // Flushes the rows written so far, including on a stopped run.
    d.flush();
    w.setOrder(order);
    // The final progress call is made only when the walk was not stopped; a false answer there
    // still marks the result incomplete, although every row was written.
    if (r.completed && progress && !progress(r.visited, std::max(total0, r.visited))) r.completed = false;
    return r;
}

void indexReportData(core::Context& cx, const std::string& indexKey) {
    store::WorkAreas& areas = cx.areas();
    areas.select("RepData");
    store::Table& d = areas.current();
    // The index file goes in the CDRV4 folder under the same name as the data table.
    const std::string file = cx.text("CDRV4") + store::workTableSchema('D', user(cx)).name;
    d.createIndex(file, indexKey, areas.keyCompiler);
    // Old relations are cleared first, so calling this again does not pile up relations.
    d.clearRelations();
    const char* related[][2] = {{"Cartype", "CARTYPE"},
                                {"Company", "COMPANY"},
                                {"Product", "PRODUCT"},
                                {"Subcon", "SUBCON"},
                                {"Userlist", "STAFF"}};
    for (const auto& [alias, key] : related)
        if (areas.areaOf(alias)) areas.setRelation(alias, key);
    // Leaves RepData on its first row in index order, ready for the report to read.
    d.goTop();
}

}  // namespace reports
