#include "weighing/WeighingTables.h"

#include "ports/Paths.h"
#include "store/TableHelpers.h"

namespace weighing {

bool openWeighingTables(core::Context& cx) {
    cx.areas().closeAll();
    store::HelperContext h = cx.helpers();
    const std::string cdrv1 = cx.text("CDRV1"), cdrv2 = cx.text("CDRV2");
    bool ok = store::OPEN(h, cdrv2, "Audit", "dtos(date)+time", false, "Audit", "Audit", "Audit");
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        ok = ok && store::OPEN(h, cdrv1, name, "code", false, name, name, name);
    ok = ok && store::OPEN(h, cdrv2, "WData", "stat+truck", false, "WData", "WData", "WDATA");
    if (!ok) {
        cx.areas().closeAll();
        return false;
    }
    store::Table& w = *cx.areas().tableOf("WDATA");
    const std::string order2 = ports::resolvePath(cdrv2 + "wdata2.ntx");
    if (!ports::pathExists(order2))
        w.createIndex(order2, kBrowseKey, cx.areas().keyCompiler);
    else
        w.addIndex(order2, cx.areas().keyCompiler);
    w.setOrder(kBrowseOrder);
    cx.areas().select("WDATA");
    return true;
}

int openOnSiteArea(core::Context& cx) {
    store::SelectionGuard keep(cx.areas());
    store::HelperContext h = cx.helpers();
    if (!store::OPEN(h, cx.text("CDRV2"), "WData", "stat+truck", false, "WData", "WData", kOnSiteAlias)) return 0;
    return cx.areas().areaOf(kOnSiteAlias);
}

}  // namespace weighing
