#include "reports/ReportTables.h"

#include <utility>

#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace reports {

bool openCodeTables(core::Context& cx) {
    store::HelperContext hc = cx.helpers();
    const std::string d1 = cx.text("CDRV1");
    const std::string fifth = xbase::upperAscii(xbase::trimBlanks(cx.text("CTABLE"))) + " TABLE";
    const std::pair<const char*, std::string> tables[] = {{"Company", "COMPANY TABLE"},
                                                          {"Product", "PRODUCT TABLE"},
                                                          {"Cartype", "TYPE TABLE"},
                                                          {"TruckDT", "TRUCK TABLE"},
                                                          {"Subcon", fifth},
                                                          {"Replist", "REPORT TABLE"},
                                                          {"Userlist", "USER TABLE"}};
    for (const auto& [name, title] : tables)
        if (!store::OPEN(hc, d1, name, "code", false, title, name)) return false;
    return true;
}

bool openWeighingData(core::Context& cx, const std::string& title) {
    static const char* const kWdata2Key = "dtos(wdata->dayin)+wdata->tmin+wdata->ticket1";
    store::HelperContext hc = cx.helpers();
    const std::string d2 = cx.text("CDRV2");
    if (!store::OPEN(hc, d2, "WData", "stat+truck", false, title, "WData")) return false;
    store::Table& w = cx.areas().current();
    const std::string wdata2 = d2 + "wdata2";
    if (ports::pathExists(wdata2 + ".ntx"))
        w.addIndex(ports::resolvePath(wdata2 + ".ntx"), cx.areas().keyCompiler);
    else
        w.createIndex(ports::resolvePath(wdata2 + ".ntx"), kWdata2Key, cx.areas().keyCompiler);
    w.setOrder(1);
    return true;
}

}  // namespace reports
