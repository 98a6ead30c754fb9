/*
 * Opens the report dialogs' tables: the seven code tables from the CDRV1 path and the weighing
 * table from CDRV2 with its indexes, each through OPEN, which names the table in its failure
 * message.
 */
#include "reports/ReportTables.h"

#include <utility>

#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace reports {

bool openCodeTables(core::Context& cx) {
    store::HelperContext hc = cx.helpers();
    const std::string d1 = cx.text("CDRV1");
    // The fifth table's title comes from CTABLE: " subcon " gives "SUBCON TABLE".
    const std::string fifth = xbase::upperAscii(xbase::trimBlanks(cx.text("CTABLE"))) + " TABLE";
    const std::pair<const char*, std::string> tables[] = {{"Company", "COMPANY TABLE"},
                                                          {"Product", "PRODUCT TABLE"},
                                                          {"Cartype", "TYPE TABLE"},
                                                          {"TruckDT", "TRUCK TABLE"},
                                                          {"Subcon", fifth},
                                                          {"Replist", "REPORT TABLE"},
                                                          {"Userlist", "USER TABLE"}};
    // Stops at the first table that fails; the tables opened before it stay open.
    for (const auto& [name, title] : tables)
        if (!store::OPEN(hc, d1, store::schemaOf(name), false, title)) return false;
    return true;
}

bool openWeighingData(core::Context& cx, const std::string& title) {
    store::HelperContext hc = cx.helpers();
    const std::string d2 = cx.text("CDRV2");
    const store::TableSchema& wdata = store::schemaOf("WData");
    if (!store::OPEN(hc, d2, wdata, false, title)) return false;
    // The weighing table is taken as the current area right after OPEN; order 1 selects its first
    // index.
    store::Table& w = cx.areas().current();
    store::openIndexes(hc, w, d2, wdata);
    w.setOrder(1);
    return true;
}

}  // namespace reports
