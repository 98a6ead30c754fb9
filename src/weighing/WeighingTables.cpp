/*
 * Opens the weighing tables in a fixed order, each through store::OPEN with the driver text CDRV1
 * or CDRV2 from the context, and opens a second WData area for the on-site list.
 * openWeighingTables closes every area before it opens, so an ONSITE area opened earlier is closed
 * along with the rest.
 */
#include "weighing/WeighingTables.h"

#include "store/TableHelpers.h"

namespace weighing {

bool openWeighingTables(core::Context& cx) {
    cx.areas().closeAll();
    store::HelperContext h = cx.helpers();
    const std::string cdrv1 = cx.text("CDRV1"), cdrv2 = cx.text("CDRV2");
    const store::TableSchema& wdata = store::schemaOf("WData");
    bool ok = store::OPEN(h, cdrv2, store::schemaOf("Audit"), false, "Audit", "Audit");
    // The && stops the loop at the first table that fails, so no later OPEN runs after a failure.
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        ok = ok && store::OPEN(h, cdrv1, store::schemaOf(name), false, name, name);
    ok = ok && store::OPEN(h, cdrv2, wdata, false, "WData", "WDATA");
    if (!ok) {
        cx.areas().closeAll();
        return false;
    }
    store::Table& w = *cx.areas().tableOf("WDATA");
    store::openIndexes(h, w, cdrv2, wdata);
    w.setOrder(kBrowseOrder);
    cx.areas().select("WDATA");
    return true;
}

int openOnSiteArea(core::Context& cx) {
    store::SelectionGuard keep(cx.areas());
    store::HelperContext h = cx.helpers();
    if (!store::OPEN(h, cx.text("CDRV2"), store::schemaOf("WData"), false, "WData", kOnSiteAlias)) return 0;
    return cx.areas().areaOf(kOnSiteAlias);
}

}  // namespace weighing
