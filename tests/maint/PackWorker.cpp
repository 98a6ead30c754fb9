// A helper process for the crash tests: packs the weighing table of a folder through the
// replacing pack, as FILE INDEX does, with the file layer's fault hook armed from
// TS_FAULT (and renames cut short by TS_FAULT_RENAMES).
//
//   pack_worker DIR [BEFORE]
//       prints "packed KEPT REMOVED", and "writes N" when counting; with BEFORE
//       (YYYYMMDD) the completed weighings weighed out before that day go too, as the
//       weighing deletion takes them
#include <cstdio>
#include <functional>
#include <string>

#include "store/FaultHook.h"
#include "store/TableReplace.h"
#include "xbase/Error.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: pack_worker DIR [BEFORE]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    try {
        auto t = store::Table::open(dir + "wdata.dbf", store::OpenMode{false, false});
        std::function<bool(store::Table&)> drop;
        if (argc == 3) {
            const std::string before = argv[2];
            const int stat = t->fieldIndex("STAT"), dayout = t->fieldIndex("DAYOUT");
            drop = [=](store::Table& w) { return w.raw(stat) == "2" && w.raw(dayout) < before; };
        }
        store::PackOutcome o = store::packReplacing(
            *t, {{dir + "wdata.ntx", "STAT+TRUCK"}, {dir + "wdata2.ntx", "DTOS(DAYIN)+TMIN+TICKET1"}}, {}, drop);
        t->close();
        std::printf("packed %u %u\n", o.kept, o.removed);
        if (store::fault::armed) std::printf("writes %ld\n", store::fault::writesSeen());
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
    return 0;
}
