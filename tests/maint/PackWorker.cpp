// A helper process for the crash tests: packs the weighing table of a folder through the
// replacing pack, as FILE INDEX does, with the file layer's fault hook armed from
// TS_FAULT (and renames cut short by TS_FAULT_RENAMES).
//
//   pack_worker DIR    prints "packed KEPT REMOVED", and "writes N" when counting
#include <cstdio>
#include <string>

#include "store/FaultHook.h"
#include "store/TableReplace.h"
#include "xbase/Error.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pack_worker DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    try {
        auto t = store::Table::open(dir + "wdata.dbf", store::OpenMode{false, false});
        store::PackOutcome o = store::packReplacing(
            *t, {{dir + "wdata.ntx", "STAT+TRUCK"}, {dir + "wdata2.ntx", "DTOS(DAYIN)+TMIN+TICKET1"}});
        t->close();
        std::printf("packed %u %u\n", o.kept, o.removed);
        if (store::fault::armed) std::printf("writes %ld\n", store::fault::writesSeen());
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
    return 0;
}
