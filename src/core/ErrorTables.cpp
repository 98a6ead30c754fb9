/*
 * Walks work areas 1 to kMaxAreas and turns each one that has a table into an OpenTable for the
 * error report, marking the selected area and, among the table's orders, the one now in use.
 */
#include "core/ErrorTables.h"

#include <filesystem>

#include "store/WorkAreas.h"

namespace core {

std::vector<OpenTable> openTablesOf(core::Context& cx) {
    std::vector<OpenTable> out;
    store::WorkAreas& areas = cx.areas();
    for (int a = 1; a <= store::WorkAreas::kMaxAreas; ++a) {
        store::Table* t = areas.table(a);
        if (!t) continue;
        OpenTable o;
        o.area = a;
        o.selected = areas.selected() == a;
        o.alias = t->alias();
        o.recno = t->recno();
        o.reccount = t->recCount();
        o.bof = t->bof();
        o.eof = t->eof();
        for (int k = 1; k <= t->orderCount(); ++k) {
            // An order is named by its index file without folder or extension: a path ending in
            // CODE.ntx gives CODE.
            std::string name = std::filesystem::path(t->index(k).path()).stem().string();
            o.orders.push_back({t->keyOf(k).text(), name, t->order() == k});
        }
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace core
